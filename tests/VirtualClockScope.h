#pragma once
// Installs a virtual clock as the process clock for the life of a test.

#include "platform/Clock.h"

class TVirtualClockScope {
public:
    explicit TVirtualClockScope(std::uint32_t cpuMHz = 1000) : Virtual(cpuMHz) { SetClock(&Virtual); }
    ~TVirtualClockScope() { SetClock(nullptr); }
    TVirtualClockScope(const TVirtualClockScope&) = delete;
    TVirtualClockScope& operator=(const TVirtualClockScope&) = delete;

    TVirtualClock Virtual;
};
