#include "platform/CpuSpeed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Dir = std::string(WENDRIX_TEST_DATA) + "/cpuspeed/";

}  // namespace

TEST(CpuSpeed, CpufreqText) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> mhz;
    };
    const Case cases[] = {
        {"2400000\n", 2400},        {"2394500", 2395},
        {"2394499\n", 2394},        {" 800000 \n", 800},
        {"0\n", std::nullopt},      {"", std::nullopt},
        {"abc", std::nullopt},      {"2400000 kHz", std::nullopt},
        {"-2400000", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpufreqMHz(c.text), c.mhz) << c.text;
}

TEST(CpuSpeed, CpuinfoText) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> mhz;
    };
    const Case cases[] = {
        {"processor\t: 0\ncpu MHz\t\t: 2394.458\n", 2394},
        {"cpu MHz\t\t: 2600.000", 2600},
        {"cpu MHz : 1999.5\n", 2000},
        {"cpu MHz\t: 3192.6\ncpu MHz\t: 800.000\n", 3193},
        {"model name\t: cpu MHz 5000\ncpu MHz\t: 1200\n", 1200},
        {"cpu MHz\t: 0.000\n", std::nullopt},
        {"cpu MHz\t: fast\n", std::nullopt},
        {"BogoMIPS\t: 108.00\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuinfoMHz(c.text), c.mhz) << c.text;
}

TEST(CpuSpeed, SourcesInOrderMeasuringOnlyWhenTheFilesGiveNothing) {
    struct Case {
        const char* base;
        const char* max;
        const char* cpuinfo;
        std::uint32_t measured;
        std::uint32_t mhz;
        int measurements;
    };
    const Case cases[] = {
        {"base_frequency", "cpuinfo_max_freq", "cpuinfo_x86", 1234, 2400, 0},
        {"missing", "cpuinfo_max_freq", "cpuinfo_x86", 1234, 3600, 0},
        {"zero_frequency", "missing", "cpuinfo_x86", 1234, 3193, 0},
        {"missing", "missing", "cpuinfo_arm", 1234, 1234, 1},
        {"missing", "missing", "missing", 0, FallbackCpuMHz, 1},
        {"missing", "missing", "missing", 70000, FallbackCpuMHz, 1},
    };
    for (const Case& c : cases) {
        int measurements = 0;
        const TCpuSpeedSources sources{Dir + c.base, Dir + c.max, Dir + c.cpuinfo, [&] {
                                           ++measurements;
                                           return c.measured;
                                       }};
        EXPECT_EQ(DetectCpuMHz(sources), c.mhz) << c.base << " " << c.max << " " << c.cpuinfo;
        EXPECT_EQ(measurements, c.measurements) << c.base << " " << c.max << " " << c.cpuinfo;
    }
}
