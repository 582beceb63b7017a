#pragma once
// Microsecond waits for the cable's serial clock, which the operating system's sleep cannot make.
// Both waits run on the process clock, counted in the ticks of their counter: the performance
// counter (the process clock itself, nanosecond ticks) and the processor's time-stamp counter.
// A wait lasts at least the time asked, rounded up to whole ticks; each knows its shortest wait.

#include "programmer/CPUID.h"

#include <cstdint>

class TKelvoTimer {
public:
    // The process clock counts nanoseconds.
    static constexpr std::int64_t PerformanceCounterFrequency = 1000000000;

    // The running processor; figures fixed from the process clock now.
    TKelvoTimer();
    // `counterFrequency`: ticks per second of the performance counter, above 0.
    explicit TKelvoTimer(const TCPUID& cpu, std::int64_t counterFrequency = PerformanceCounterFrequency);

    bool QuantumTimerExists() const { return true; }
    bool TickTimerExists() const { return TSCFrequency > 0; }
    // Microseconds per tick of each counter; 0 without the counter.
    long double QuantumTimerMinmicrosec() const { return QuantumMin; }
    long double TimeStampTimerMinmicrosec() const { return TimeStampMin; }
    // Processor clock in MHz.
    double ExactCPUSpeed() const { return CPUSpeed; }
    const TCPUID& CPU() const { return Cpu; }

    // Raise Exception "Delay too low." with the shortest wait for a request below it.
    void DelayQT(long double microseconds) const;
    void DelayTS(long double microseconds) const;

private:
    TCPUID Cpu;
    std::int64_t QPCFrequency;
    std::int64_t TSCFrequency;
    long double QuantumMin;
    long double TimeStampMin;
    double CPUSpeed;
};
