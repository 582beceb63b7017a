#include "programmer/MicrosecondTimer.h"

#include "model/Exceptions.h"
#include "platform/Clock.h"
#include "programmer/ProcessorClock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Three significant digits shown with two decimals: 0.279... gives "0.28".
std::string ResolutionText(long double microseconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2Le", microseconds);
    std::snprintf(text, sizeof text, "%.2Lf", std::strtold(text, nullptr));
    return text;
}

// Waits whole ticks of a counter of `frequency`, at least `microseconds`; the small allowance
// keeps a request of exact ticks from gaining one through rounding of the fraction.
void Wait(long double microseconds, std::int64_t frequency, long double minimum) {
    if (!(microseconds >= minimum))
        throw Exception("Delay too low.\r\nMin allowed " + ResolutionText(minimum) + " microsec");
    const long double allowance = 1e-6L;
    const long double f = static_cast<long double>(frequency);
    const long double ticks = std::ceil(microseconds * f / 1e6L - allowance);
    Clock().BusyWaitNs(static_cast<std::uint64_t>(std::ceil(ticks * 1e9L / f - allowance)));
}

}  // namespace

TKelvoTimer::TKelvoTimer() : TKelvoTimer(TCPUID::FromProcessor()) {}

TKelvoTimer::TKelvoTimer(const TCPUID& cpu, std::int64_t counterFrequency)
    : Cpu(cpu), QPCFrequency(counterFrequency),
      TSCFrequency(cpu.HasTimeStamp() ? std::int64_t{GetCPUMHz()} * 1000000 : 0),
      QuantumMin(1e6L / static_cast<long double>(QPCFrequency)),
      TimeStampMin(TSCFrequency ? 1e6L / static_cast<long double>(TSCFrequency) : 0), CPUSpeed(GetCPUMHz()) {}

void TKelvoTimer::DelayQT(long double microseconds) const {
    Wait(microseconds, QPCFrequency, QuantumMin);
}

// Without a time-stamp counter every request passes the check and is counted in nanoseconds.
void TKelvoTimer::DelayTS(long double microseconds) const {
    Wait(microseconds, TSCFrequency ? TSCFrequency : PerformanceCounterFrequency, TimeStampMin);
}
