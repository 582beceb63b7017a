#include "fuses/GeneralOptions.h"

namespace {

constexpr const char* ResetDisableQuestion =
    "Are you sure you want to program the RSTDISABLE FUSE?\r\n"
    "\r\n"
    "If you continue you will not be able to program the device again in serial \r\n"
    "programming mode.";

constexpr const char* DebugWireQuestion =
    "Are you sure you want to program the DWEN FUSE?\r\n"
    "\r\n"
    "If you continue you will not be able to program the device again in serial \r\n"
    "programming mode and will need a JTAG Emulator.\r\n"
    "Click No to program fuses without setting DWEN";

} // namespace

// clang-format off
const std::array<TGeneralOption, 21> GeneralOptionTable = {{
    {'p', "Enable Hardware Boot Enable (HWBE)", nullptr},
    {'o', "Enable PSCOUT Reset Value (PSCRV)", nullptr},
    {'l', "Enable PSC2 Reset Behaviour (PSC2RB)", nullptr},
    {'m', "Enable PSC1 Reset Behaviour (PSC1RB)", nullptr},
    {'n', "Enable PSC0 Reset Behaviour (PSC0RB)", nullptr},
    {'j', "Enable Self programming (SPMEN or SELFPRGEN)", nullptr},
    {'k', "Enable debugWire (DWEN)", DebugWireQuestion},
    {'d', "Enable Atmega161 compatibility mode (M161C)", nullptr},
    {'c', "Enable PLL internal clock", nullptr},
    {'b', "Enable AT90S8535 compatibility mode (S8535C)", nullptr},
    {'a', "Enable AT90S4414/8515 compatibility mode (S8515C)", nullptr},
    {'$', "Enable ATmega103 compatibility mode (M103C)", nullptr},
    {'+', "Watchdog Always On (WDTON)", nullptr},
    {'G', "Enable OCD (OCDEN)", nullptr},
    {'Z', "Enable JTAG (JTAGEN)", nullptr},
    {'!', "CKOPT Programmed", nullptr},
    {'Q', "EEPROM memory is preserved after Chip Erase (EESAVE)", nullptr},
    {'H', "Enable Brown Out Detector (BODEN)", nullptr},
    {'D', "RESET Pin is I/O (RSTDISBL)", ResetDisableQuestion},
    {'e', "Enable Divide clock by 8 (CKDIV8)", nullptr},
    {'f', "Enable Clock Output (CKOUT)", nullptr},
}};
// clang-format on

const TGeneralOption* FindGeneralOption(char letter) {
    for (const TGeneralOption& option : GeneralOptionTable)
        if (option.Letter == letter) return &option;
    return nullptr;
}
