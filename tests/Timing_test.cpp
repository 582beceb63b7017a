#include "MessageOf.h"
#include "VirtualClockScope.h"
#include "platform/CpuSpeed.h"
#include "programmer/CPUID.h"
#include "programmer/MicrosecondTimer.h"
#include "programmer/ProcessorClock.h"

#include <gtest/gtest.h>

namespace {

constexpr TCpuidLeaf GenuineIntel{0x16, 0x756e6547, 0x6c65746e, 0x49656e69};
constexpr std::uint32_t TimeStampBit = 1u << 4;

TCPUID WithTimeStamp() {
    return TCPUID(GenuineIntel, {0x634, 0, 0, TimeStampBit});
}

}  // namespace

TEST(TimeStamp, NanosecondsToTicksRoundsTiesToEven) {
    struct Case {
        std::uint32_t mhz;
        std::uint32_t ns;
        std::int64_t ticks;
    };
    // At 500 MHz odd nanoseconds fall on x.5: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
    const Case cases[] = {
        {2000, 0, 0}, {2000, 10, 20}, {2000, 62, 124}, {2000, 400, 800}, {500, 1, 0},
        {500, 3, 2},  {500, 5, 2},    {500, 7, 4},     {1500, 1, 2},     {2400, 1, 2},
        {2600, 1, 3}, {16, 62, 1},    {65535, 0xFFFFFFFFu, 281470681678},
    };
    for (const Case& c : cases) {
        TVirtualClockScope scope(c.mhz);
        EXPECT_EQ(NanosecondsToTicks(c.ns), c.ticks) << c.mhz << " MHz, " << c.ns << " ns";
    }
}

TEST(TimeStamp, CpuClockComesFromTheProcessClockAndIsNeverZero) {
    struct Case {
        std::uint32_t clockMHz;
        std::uint16_t mhz;
    };
    const Case cases[] = {{2400, 2400}, {1, 1}, {0, FallbackCpuMHz}, {70000, 0xFFFF}};
    for (const Case& c : cases) {
        TVirtualClockScope scope(c.clockMHz);
        EXPECT_EQ(GetCPUMHz(), c.mhz) << c.clockMHz;
    }
}

TEST(TimeStamp, CounterRunsAtTheProcessorClock) {
    TVirtualClockScope scope(2400);
    EXPECT_EQ(ReadTSC(), 0u);
    scope.Virtual.Advance(1'000'000'001);
    EXPECT_EQ(ReadTSC(), 2'400'000'002u);
}

TEST(KelvoTimer, FiguresFromTheCounters) {
    TVirtualClockScope scope(2000);
    const TKelvoTimer t(WithTimeStamp());
    EXPECT_TRUE(t.QuantumTimerExists());
    EXPECT_TRUE(t.TickTimerExists());
    EXPECT_DOUBLE_EQ(static_cast<double>(t.QuantumTimerMinmicrosec()), 0.001);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.TimeStampTimerMinmicrosec()), 0.0005);
    EXPECT_DOUBLE_EQ(t.ExactCPUSpeed(), 2000);

    const TKelvoTimer none(TCPUID(GenuineIntel, {0x634, 0, 0, 0}));
    EXPECT_FALSE(none.TickTimerExists());
    EXPECT_EQ(none.TimeStampTimerMinmicrosec(), 0);
}

TEST(KelvoTimer, DelaysLastWholeTicksOnTheProcessClock) {
    struct Case {
        const char* timer;
        std::uint32_t mhz;
        std::int64_t counterFrequency;
        long double microseconds;
        std::uint64_t ns;
    };
    const Case cases[] = {
        {"QT", 2000, TKelvoTimer::PerformanceCounterFrequency, 10, 10'000},
        {"QT", 2000, TKelvoTimer::PerformanceCounterFrequency, 0.1L, 100},
        {"QT", 2000, TKelvoTimer::PerformanceCounterFrequency, 65535, 65'535'000},
        {"QT", 2000, 3'579'545, 1, 1118},    // four ticks of a 3.58 MHz counter
        {"QT", 2000, 3'579'545, 0.28L, 559},  // just above one tick: two
        {"TS", 2000, TKelvoTimer::PerformanceCounterFrequency, 10, 10'000},
        {"TS", 3, TKelvoTimer::PerformanceCounterFrequency, 1, 1000},
        {"TS", 3, TKelvoTimer::PerformanceCounterFrequency, 0.5L, 667},
        {"TS", 3, TKelvoTimer::PerformanceCounterFrequency, 1250, 1'250'000},
    };
    for (const Case& c : cases) {
        TVirtualClockScope scope(c.mhz);
        const TKelvoTimer t(WithTimeStamp(), c.counterFrequency);
        if (std::string(c.timer) == "QT")
            t.DelayQT(c.microseconds);
        else
            t.DelayTS(c.microseconds);
        EXPECT_EQ(scope.Virtual.NowNs(), c.ns)
            << c.timer << " " << c.mhz << " " << static_cast<double>(c.microseconds);
    }
}

TEST(KelvoTimer, DelayBelowTheResolutionIsRefused) {
    TVirtualClockScope scope(4);
    const TKelvoTimer t(WithTimeStamp(), 3'579'545);
    EXPECT_EQ(MessageOf([&] { t.DelayQT(0); }), "Delay too low.\r\nMin allowed 0.28 microsec");
    EXPECT_EQ(MessageOf([&] { t.DelayQT(0.2L); }), "Delay too low.\r\nMin allowed 0.28 microsec");
    EXPECT_EQ(MessageOf([&] { t.DelayTS(0.2L); }), "Delay too low.\r\nMin allowed 0.25 microsec");
    EXPECT_EQ(MessageOf([&] { t.DelayTS(-1); }), "Delay too low.\r\nMin allowed 0.25 microsec");
    EXPECT_EQ(scope.Virtual.NowNs(), 0u);

    TVirtualClockScope fast(2000);
    const TKelvoTimer f(WithTimeStamp());
    EXPECT_EQ(MessageOf([&] { f.DelayQT(0); }), "Delay too low.\r\nMin allowed 0.00 microsec");
    EXPECT_EQ(MessageOf([&] { f.DelayTS(0.0004L); }), "Delay too low.\r\nMin allowed 0.00 microsec");
    EXPECT_EQ(MessageOf([&] { f.DelayTS(0.0005L); }), "<no exception>");

    TVirtualClockScope slow(1);
    const TKelvoTimer s(WithTimeStamp(), 1000);
    EXPECT_EQ(MessageOf([&] { s.DelayQT(999); }), "Delay too low.\r\nMin allowed 1000.00 microsec");
    EXPECT_EQ(MessageOf([&] { s.DelayTS(0.5L); }), "Delay too low.\r\nMin allowed 1.00 microsec");
}

TEST(CPUID, DecodesTheIdentification) {
    struct Case {
        std::uint32_t eax;
        std::uint32_t edx;
        int type, family, model, stepping;
        const char* description;
        bool fpu, tsc, apic;
    };
    const Case cases[] = {
        {0x0634, 0x211, 0, 6, 3, 4, "Intel Pentium II", true, true, true},
        {0x1634, 0x001, 1, 6, 3, 4, "Intel Pentium II Overdrive", true, false, false},
        {0x0612, 0x010, 0, 6, 1, 2, "Intel Pentium Pro", false, true, false},
        {0x0650, 0, 0, 6, 5, 0, "Intel Pentium P6", false, false, false},
        {0x06E9, 0, 0, 6, 14, 9, "Unknown Type", false, false, false},
        {0x1670, 0, 1, 6, 7, 0, "Unknown Type Overdrive", false, false, false},
        {0x0F29, 0, 0, 15, 2, 9, "Unknown Pentium model", false, false, false},
        {0x906EA, 0, 0, 6, 14, 10, "Unknown Type", false, false, false},
        {0x0480, 0, 0, 4, 8, 0, "Intel 486 DX4", false, false, false},
        {0x1430, 0, 1, 4, 3, 0, "Intel 486 Overdrive DX2", false, false, false},
        {0x0470, 0, 0, 4, 7, 0, "Intel 486 DX2 WriteBack", false, false, false},
        {0x0460, 0, 0, 4, 6, 0, "Intel 486", false, false, false},
        {0x0400, 0, 0, 4, 0, 0, "Intel 486 DX", false, false, false},
        {0x1530, 0, 1, 5, 3, 0, "Intel Pentium Overdrive (486 - Pentuim)", false, false, false},
        {0x0543, 0, 0, 5, 4, 3, "Intel Pentium MMX 166/200 Mhz", false, false, false},
        {0x0560, 0, 0, 5, 6, 0, "Intel Pentium (75,90,100,120,133)", false, false, false},
        {0x0570, 0, 0, 5, 7, 0, "Intel Pentium", false, false, false},
        {0x2300, 0, 2, 3, 0, 0, "Unknown Type", false, false, false},
    };
    for (const Case& c : cases) {
        const TCPUID id(GenuineIntel, {c.eax, 0x12345678, 0x9ABCDEF0, c.edx});
        EXPECT_TRUE(id.HasCPUID());
        EXPECT_EQ(id.ProcessorType(), c.type) << std::hex << c.eax;
        EXPECT_EQ(id.ProcessorFamily(), c.family) << std::hex << c.eax;
        EXPECT_EQ(id.ProcessorModel(), c.model) << std::hex << c.eax;
        EXPECT_EQ(id.ProcessorStepping(), c.stepping) << std::hex << c.eax;
        EXPECT_EQ(id.ProcessorDescription(), c.description) << std::hex << c.eax;
        EXPECT_EQ(id.HasFPU(), c.fpu) << std::hex << c.eax;
        EXPECT_EQ(id.HasTimeStamp(), c.tsc) << std::hex << c.eax;
        EXPECT_EQ(id.HasAPIC(), c.apic) << std::hex << c.eax;
        EXPECT_EQ(id.CPUID1(), c.eax);
        EXPECT_EQ(id.CPUID2(), 0x12345678u);
        EXPECT_EQ(id.CPUID3(), 0x9ABCDEF0u);
        EXPECT_EQ(id.CPUID4(), c.edx);
    }
}

TEST(CPUID, VendorFromLeafZeroAndDefaultsWithoutIdentification) {
    EXPECT_EQ(TCPUID(GenuineIntel, {}).ProcessorVendor(), "GenuineIntel");
    EXPECT_EQ(TCPUID({0xD, 0x68747541, 0x444D4163, 0x69746E65}, {}).ProcessorVendor(), "AuthenticAMD");

    const TCPUID none;
    EXPECT_FALSE(none.HasCPUID());
    EXPECT_EQ(none.ProcessorVendor(), "Unknown Vendor");
    EXPECT_EQ(none.ProcessorDescription(), "Not Intel");
    EXPECT_EQ(none.ProcessorFamily(), 0);
    EXPECT_FALSE(none.HasTimeStamp());
    EXPECT_STREQ(TCPUID::VCLVersion, "1.02");
}
