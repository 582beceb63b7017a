// The cable's setup dialog: port, speed, reset delay, write-delay overrides and the EEPROM skip,
// which for the cable is its own unsaved option.

#include "model/Device.h"
#include "programmer/CableDelays.h"
#include "programmer/CableDriver.h"

void THalvex::ShowOptions() {
    TWriteDelays builtIn;
    if (const TDeviceOptions* options = Device ? Device->GetOptions(ProgrammerKind()) : nullptr)
        builtIn = CableBuiltInDelays(*Device, *options);
    RunSetup(SkipBlankEEPROM, builtIn);
}
