#include "model/FuseLetters.h"

namespace {

constexpr const char* StartupClock = "Startup Timer & Clock Settings Fuse";
constexpr const char* LockBit = "Lock Bit.";
constexpr const char* BootBlockSize = "Boot Block size configuration.";
constexpr const char* StartupTimer = "Startup Timer Configuration.";
constexpr const char* BrownOutLevel = "BrownOut detector trigger-level";

} // namespace

// clang-format off
const std::array<TFuseInfoList, 44> FuseInfoTable = {{
    {'A', "CKSEL0", StartupClock},
    {'B', "CKSEL1", StartupClock},
    {'C', "CKSEL2", StartupClock},
    {'D', "RSTDISBL", "Used to select pin 1 function as either I/O or RESET.  Note: Setting Reset pin to I/O will disable further low voltage programming"},
    {'F', "CKSEL3", StartupClock},
    {'G', "OCDEN", "OCDEN"},
    {'H', "BODEN", "Used to enable/disable on-chip brownout circuitry"},
    {'I', "BODLEVEL", "Used to set on-chip brownout voltage, also used to set startup times on some devices"},
    {'J', "INTCAP", "When the INTCAP fuse is programmed, internal load capacitors with typical values 50 pF are connected between XTAL1/XTAL2 and ground."},
    {'K', "SPIEN", "Used to enable disable the In-System Programming capability."},
    {'L', "RCEN", "Used to enable internal RC oscillator."},
    {'M', "FSTRT", "Used to adjust start up timer."},
    {'N', "BOOTRST", "Used to adjust reset vector to Boot Block."},
    {'O', "BOOTSZ0", BootBlockSize},
    {'P', "BOOTSZ1", BootBlockSize},
    {'Q', "EESAVE", "Allows EEPROM data to remain after chip erase."},
    {'R', "SUT0", StartupTimer},
    {'S', "SUT1", StartupTimer},
    {'T', "LB1", LockBit},
    {'U', "LB2", LockBit},
    {'V', "LB3", LockBit},
    {'W', "LB4", LockBit},
    {'X', "LB5", LockBit},
    {'Y', "LB6", LockBit},
    {'Z', "JTAGEN", "JTAG Enable"},
    {'!', "CKOPT", "Oscillator Options"},
    {'$', "M103C", "ATmega103 compatibility mode"},
    {'+', "WDTON", "Watchdog Timer always on"},
    {'a', "S8515C", "AT90S4414/8515 compatibility mode"},
    {'b', "S8535C", "AT90S8535 compatibility mode"},
    {'c', "PLLCK", "Enable PLL internal clock"},
    {'d', "M161C", "ATmega161 compatibility mode"},
    {'e', "CKDIV8", "Divide Clock by 8"},
    {'f', "CKOUT", "Clock Output"},
    {'g', "BODLEVEL0", BrownOutLevel},
    {'h', "BODLEVEL1", BrownOutLevel},
    {'i', "BODLEVEL2", BrownOutLevel},
    {'j', "SPMEN", "SPM Enable"},
    {'k', "DWEN", "debugWire Enable"},
    {'l', "PSC2RB", "PSC2 Reset Behaviour"},
    {'m', "PSC1RB", "PSC1 Reset Behaviour"},
    {'n', "PSC0RB", "PSC0 Reset Behaviour"},
    {'o', "PSCRV", "PSCOUT Reset Value"},
    {'p', "HWBE", "Hardware Boot Enable"},
}};
// clang-format on

const TFuseInfoList* FindFuseInfo(char letter) {
    for (const TFuseInfoList& info : FuseInfoTable)
        if (info.Letter == letter) return &info;
    return nullptr;
}

int LayoutPosition(std::string_view layout, char letter) {
    const std::size_t at = layout.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

char LayoutBit(std::string_view value, std::string_view layout, char letter) {
    const int at = LayoutPosition(layout, letter);
    if (at < 0 || static_cast<std::size_t>(at) >= value.size()) return '0';
    return value[static_cast<std::size_t>(at)];
}
