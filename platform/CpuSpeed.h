#pragma once
// The processor clock of this machine, found once for the real clock: the frequency the kernel's
// cpufreq reports (base, then maximum), else the "cpu MHz" line of /proc/cpuinfo, else a short
// measurement of the time-stamp counter, else a fixed figure, so that the answer is never 0.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Taken when no source gives a clock; any figure keeps the tick conversions defined.
constexpr std::uint32_t FallbackCpuMHz = 1000;
// Length of the measurement; long enough for a figure within a few MHz, short enough for start-up.
constexpr std::uint32_t MeasureMilliseconds = 20;

// A cpufreq file holds kHz as a decimal integer; MHz rounded to nearest, nothing for 0 or bad text.
std::optional<std::uint32_t> CpufreqMHz(std::string_view text);
// The first "cpu MHz : 2394.458" line, rounded to nearest; nothing when absent, 0 or bad.
std::optional<std::uint32_t> CpuinfoMHz(std::string_view text);
// Time-stamp ticks per microsecond over a sleep of `ms`, rounded; 0 where there is no such counter.
std::uint32_t MeasureCpuMHz(std::uint32_t ms);

struct TCpuSpeedSources {
    std::string BaseFrequencyPath;
    std::string MaxFrequencyPath;
    std::string CpuinfoPath;
    std::function<std::uint32_t()> Measure;
};

// This machine's files and the real measurement.
TCpuSpeedSources SystemCpuSpeedSources();
// The first source that gives a figure from 1 to 65535 MHz; FallbackCpuMHz when none does.
std::uint32_t DetectCpuMHz(const TCpuSpeedSources& sources);
