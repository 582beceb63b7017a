// The cable's setup dialog: port, speed, reset delay, write-delay overrides and the EEPROM skip.

#include "programmer/DriverHost.h"
#include "programmer/ispupdate.h"

#include <string>

void THalvex::ShowOptions() {
    TLptPort& port = RequireLptDriver();
    port.SetActive(1);
    TSetupValues values;
    for (int n = 1; n <= port.NumLPTs(); ++n)
        values.Ports.push_back("LPT" + std::to_string(n));
    values.PortIndex = PortIndex;
    values.SpeedIndex = SpeedIndex;
    values.ResetDelay = ResetDelay;
    values.SkipBlankEEPROM = SkipBlankEEPROM;
    // The stored overrides, so that a plain Ok keeps "use the device's default" (0) as it was.
    values.FlashTime = FlashTimeOverride;
    values.EEPROMTime = EEPROMTimeOverride;
    if (!DriverHost().RunSetupDialog(values)) throw EAbort("Cancelled");

    SkipBlankEEPROM = values.SkipBlankEEPROM;
    // Nothing selected keeps the current choice rather than storing an index of no entry.
    if (values.PortIndex >= 0) PortIndex = static_cast<std::uint16_t>(values.PortIndex);
    if (values.SpeedIndex >= 0) SpeedIndex = static_cast<std::uint8_t>(values.SpeedIndex);
    ResetDelay = static_cast<std::uint16_t>(values.ResetDelay);
    FlashTimeOverride = static_cast<std::uint8_t>(values.FlashTime);
    EEPROMTimeOverride = static_cast<std::uint8_t>(values.EEPROMTime);
    SaveSettings();
    Close();
    Open();
}
