#include "programmer/CableDelays.h"

#include "model/Device.h"

TWriteDelays CableBuiltInDelays(const TDevice& device, const TDeviceOptions& kindOptions) {
    const bool paged = (kindOptions.Features & dfFlashPaged) != 0;
    return {paged ? static_cast<std::uint32_t>(device.DefaultFlashDelay) : kindOptions.Timings.FlashDelay,
            kindOptions.Timings.EEPROMDelay};
}
