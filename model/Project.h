#pragma once
// The current project: the flash and EEPROM images and the device they are sized for.

#include "model/MemoryImage.h"

#include <string>

class TDevice;

class TPiroxProject {
public:
    // Sizes, and so clears, both buffers to the device's memories; a memory the device lacks gets
    // an empty buffer, so no image of the previous device survives.
    void SetDevice(const TDevice& device);
    const TDevice* Device() const { return CurrentDevice; }

    const std::string& FlashFileName() const { return FlashBuffer.GetFileName(); }
    const std::string& EEPROMFileName() const { return EEPROMBuffer.GetFileName(); }

    THexList FlashBuffer;
    THexList EEPROMBuffer;

private:
    const TDevice* CurrentDevice = nullptr; // an entry of DeviceList; null until SetDevice
};
