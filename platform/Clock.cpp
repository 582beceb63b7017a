#include "platform/Clock.h"

#include "platform/CpuSpeed.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

class TRealClock : public TClock {
public:
    std::uint64_t NowNs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::uint32_t TickCount() override { return static_cast<std::uint32_t>(NowNs() / 1000000); }
    void SleepMs(std::uint32_t ms) override {
        timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    void BusyWaitNs(std::uint64_t ns) override {
        const std::uint64_t end = NowNs() + ns;
        while (NowNs() < end) {
        }
    }
    // Found on first use and kept for the run.
    std::uint32_t CpuMHz() override {
        static const std::uint32_t mhz = DetectCpuMHz(SystemCpuSpeedSources());
        return mhz;
    }
};

TRealClock RealClock;
std::atomic<TClock*> Current{&RealClock};

}  // namespace

TClock& Clock() {
    return *Current.load();
}

void SetClock(TClock* clock) {
    Current.store(clock ? clock : &RealClock);
}
