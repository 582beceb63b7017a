#pragma once
// No shipped hardware kind selects the intelligent-programmer driver; tests register one of their
// own beside the cable, as a build that offered the programmer would. Its kind bit is its own, so
// the devices' options for it are found by that kind.

#include "model/Device.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ParallelPortDriver.h"

#include <memory>

inline constexpr const char* SmartHardware = "SMARTPARALLEL";
inline constexpr ProgrammerKind SmartKind = 0x04;

inline std::unique_ptr<TISPProgrammer> CreateSmartProgrammer() {
    return std::make_unique<TSmartParallel>();
}

inline void RegisterSmartHardware() {
    RegisterHardware(SmartHardware, SmartKind, CreateSmartProgrammer, true);
}
