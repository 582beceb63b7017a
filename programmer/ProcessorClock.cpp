#include "programmer/ProcessorClock.h"

#include "platform/Clock.h"
#include "platform/CpuSpeed.h"

#include <algorithm>

std::uint64_t ReadTSC() {
    const std::uint64_t ns = Clock().NowNs();
    const std::uint64_t mhz = GetCPUMHz();
    return ns / 1000 * mhz + ns % 1000 * mhz / 1000;
}

std::uint16_t GetCPUMHz() {
    const std::uint32_t mhz = Clock().CpuMHz();
    if (mhz == 0) return FallbackCpuMHz;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(mhz, 0xFFFF));
}

std::int64_t NanosecondsToTicks(std::uint32_t nanoseconds) {
    const std::uint64_t product = std::uint64_t{nanoseconds} * GetCPUMHz();
    std::uint64_t ticks = product / 1000;
    const std::uint64_t rest = product % 1000;
    if (rest > 500 || (rest == 500 && ticks % 2 == 1)) ++ticks;
    return static_cast<std::int64_t>(ticks);
}
