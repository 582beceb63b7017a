// The cable's setup dialog: port, speed, reset delay, write-delay overrides and the EEPROM skip,
// which for the cable is its own unsaved option.

#include "programmer/CableDriver.h"

void THalvex::ShowOptions() {
    RunSetup(SkipBlankEEPROM);
}
