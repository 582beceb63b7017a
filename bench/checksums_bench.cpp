// Each checksum over a 256 KB buffer, the largest flash of the device table, side by side with a
// plain byte-sum loop in the same run. Prints MB/s and how many times the byte sum's time each one
// takes, which is what a change of the dialog's list costs per buffer.

#include "bench/QuickMode.h"
#include "model/Checksums.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <vector>

namespace {

using TClockType = std::chrono::steady_clock;

// Keeps the results alive so the loops are not optimised away.
volatile std::uint32_t Sink;

template <typename F> double SecondsPerRun(int runs, F f) {
    const auto start = TClockType::now();
    for (int i = 0; i < runs; ++i)
        Sink = f();
    return std::chrono::duration<double>(TClockType::now() - start).count() / runs;
}

std::uint32_t ByteSum(std::span<const std::uint8_t> data) {
    std::uint32_t sum = 0;
    for (const std::uint8_t b : data)
        sum += b;
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    constexpr std::size_t size = 256 * 1024;
    const int runs = QuickMode(argc, argv) ? 1 : 200;
    std::vector<std::uint8_t> buffer(size);
    std::mt19937 random(size);
    for (std::uint8_t& b : buffer)
        b = static_cast<std::uint8_t>(random());

    const double megabytes = static_cast<double>(size) / (1024.0 * 1024.0);
    const double baseline = SecondsPerRun(runs, [&] { return ByteSum(buffer); });
    std::printf("%-16s %10s %10s %12s\n", "algorithm", "ms", "MB/s", "x byte sum");
    std::printf("%-16s %10.3f %10.1f %12.2f\n", "byte sum", baseline * 1e3, megabytes / baseline, 1.0);
    for (const TChecksumAlgorithm& algorithm : ChecksumAlgorithms) {
        const double seconds = SecondsPerRun(runs, [&] { return algorithm.Compute(buffer, buffer.size()); });
        std::printf("%-16s %10.3f %10.1f %12.2f\n", algorithm.Name, seconds * 1e3, megabytes / seconds,
                    seconds / baseline);
    }
    return 0;
}
