#include "VirtualClockScope.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, VirtualTimeMovesOnlyByWaits) {
    TVirtualClock c(2400);
    EXPECT_EQ(c.NowNs(), 0u);
    c.BusyWaitNs(1500);
    c.SleepMs(3);
    c.Advance(999'999);
    EXPECT_EQ(c.NowNs(), 4'001'499u);
    EXPECT_EQ(c.TickCount(), 4u);
    EXPECT_EQ(c.NowNs(), 4'001'499u);
    EXPECT_EQ(c.CpuMHz(), 2400u);
    c.SetCpuMHz(16);
    EXPECT_EQ(c.CpuMHz(), 16u);
}

TEST(Clock, VirtualTickCountWrapsAt32Bits) {
    TVirtualClock c;
    c.Advance((std::uint64_t{1} << 32) * 1'000'000 + 7'000'000);
    EXPECT_EQ(c.TickCount(), 7u);
    c.SleepMs(0xFFFFFFFFu);
    EXPECT_EQ(c.TickCount(), 6u);
}

TEST(Clock, SetClockInstallsAndRestores) {
    TClock* real = &Clock();
    {
        TVirtualClockScope scope(50);
        EXPECT_EQ(&Clock(), &scope.Virtual);
        Clock().BusyWaitNs(10);
        EXPECT_EQ(scope.Virtual.NowNs(), 10u);
    }
    EXPECT_EQ(&Clock(), real);
}

TEST(Clock, RealClockIsMonotonicAndKnowsTheProcessorClock) {
    TClock& c = Clock();
    const std::uint64_t t0 = c.NowNs();
    c.BusyWaitNs(2000);
    EXPECT_GE(c.NowNs() - t0, 2000u);
    EXPECT_GT(c.CpuMHz(), 0u);
    EXPECT_EQ(c.CpuMHz(), c.CpuMHz());
}
