#pragma once
// The delays the cable waits after a write while the user has set no override.

#include "programmer/ParallelPortDriver.h"

class TDevice;
class TDeviceOptions;

// A flash write waits the delay of the device's option for the programmer kind when it writes a
// byte, and the device's default (its first option's) when it writes a page; an EEPROM byte write
// waits the option's delay.
TWriteDelays CableBuiltInDelays(const TDevice& device, const TDeviceOptions& kindOptions);
