#include "platform/CpuSpeed.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

constexpr std::uint32_t MaxMHz = 0xFFFF;

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Whole text of a small file; nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::uint32_t> InRange(double mhz) {
    if (!(mhz >= 0.5) || mhz >= MaxMHz + 0.5) return std::nullopt;
    return static_cast<std::uint32_t>(std::floor(mhz + 0.5));
}

}  // namespace

std::optional<std::uint32_t> CpufreqMHz(std::string_view text) {
    text = Trim(text);
    std::uint64_t khz = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), khz);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return InRange(static_cast<double>(khz) / 1000.0);
}

std::optional<std::uint32_t> CpuinfoMHz(std::string_view text) {
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "cpu MHz") continue;
        const std::string value(Trim(line.substr(colon + 1)));
        double mhz = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mhz);
        if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
        return InRange(mhz);
    }
    return std::nullopt;
}

std::uint32_t MeasureCpuMHz(std::uint32_t ms) {
#if defined(__x86_64__) || defined(__i386__)
    using std::chrono::steady_clock;
    const auto t0 = steady_clock::now();
    const std::uint64_t c0 = __rdtsc();
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    const std::uint64_t c1 = __rdtsc();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(steady_clock::now() - t0).count();
    if (ns <= 0) return 0;
    return InRange(static_cast<double>(c1 - c0) * 1000.0 / static_cast<double>(ns)).value_or(0);
#else
    (void)ms;
    return 0;
#endif
}

TCpuSpeedSources SystemCpuSpeedSources() {
    const std::string cpufreq = "/sys/devices/system/cpu/cpu0/cpufreq/";
    return {cpufreq + "base_frequency", cpufreq + "cpuinfo_max_freq", "/proc/cpuinfo",
            [] { return MeasureCpuMHz(MeasureMilliseconds); }};
}

std::uint32_t DetectCpuMHz(const TCpuSpeedSources& sources) {
    for (const std::string* path : {&sources.BaseFrequencyPath, &sources.MaxFrequencyPath}) {
        if (const auto text = ReadText(*path))
            if (const auto mhz = CpufreqMHz(*text)) return *mhz;
    }
    if (const auto text = ReadText(sources.CpuinfoPath))
        if (const auto mhz = CpuinfoMHz(*text)) return *mhz;
    if (sources.Measure) {
        const std::uint32_t mhz = sources.Measure();
        if (mhz >= 1 && mhz <= MaxMHz) return mhz;
    }
    return FallbackCpuMHz;
}
