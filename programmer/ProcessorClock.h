#pragma once
// The processor clock as the drivers see it, and conversions to its ticks. The clock comes from the
// process clock (platform/Clock.h): the real one finds it once for the run, a virtual one answers
// the figure it was given, so the conversions are exact in tests.

#include <cstdint>

// The process clock's time counted at the processor clock rate.
std::uint64_t ReadTSC();
// The processor clock in MHz; never 0.
std::uint16_t GetCPUMHz();
// Nanoseconds × MHz / 1000, rounded to nearest with ties to even, computed without rounding error.
std::int64_t NanosecondsToTicks(std::uint32_t nanoseconds);
