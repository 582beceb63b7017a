#include "model/Project.h"

#include "model/Device.h"

void TPiroxProject::SetDevice(const TDevice& device) {
    CurrentDevice = &device;
    FlashBuffer.SetSize(static_cast<std::uint32_t>(device.FlashSize));
    EEPROMBuffer.SetSize(static_cast<std::uint32_t>(device.EEPROMSize));
}
