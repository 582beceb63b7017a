// Loading and saving a full image in every format, side by side with srec_cat converting the same
// file in the same run. The load is the window's path: one read and one detection into an image of
// its own, which then replaces the buffer. It is set against srec_cat turning the file into a binary
// image, its kind of load; save plus load against srec_cat writing the file's own format again.

#include "bench/QuickMode.h"
#include "formats/FileLoader.h"
#include "tests/RunTool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TClockType = std::chrono::steady_clock;

template <typename F> double SecondsPerRun(int runs, F f) {
    const auto start = TClockType::now();
    for (int i = 0; i < runs; ++i)
        if (!f()) return -1;
    return std::chrono::duration<double>(TClockType::now() - start).count() / runs;
}

struct TBenchCase {
    const char* name;
    int type;
    std::uint32_t size;
    // srec_cat's name of the format; empty where it has none.
    const char* srecFormat;
    // srec_cat writes the format at this size.
    bool srecWrites;
};

// The image of every format in a quick run.
constexpr std::uint32_t QuickSize = 0x400;

// "n/a" for a time not taken.
std::string Ms(double seconds) {
    if (seconds < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1e3);
    return text;
}

std::string Ratio(double theirs, double ours) {
    if (theirs < 0 || ours <= 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", theirs / ours);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = QuickMode(argc, argv);
    const int runs = quick ? 1 : 20, toolRuns = quick ? 1 : 5;
    char folderPattern[] = "/tmp/wendrix-formats-bench-XXXXXX";
    const char* folder = ::mkdtemp(folderPattern);
    if (!folder) return 1;
    const std::string ours = std::string(folder) + "/image", theirs = std::string(folder) + "/converted";

    // Tektronix and Atmel Generic 8-bit address 64 KB at most; srec_cat writes Atmel Generic up to 128 KB.
    const TBenchCase cases[] = {
        {"Intel hex", ft_intel_hex32, 0x40000, "-Intel", true},
        {"Motorola S-records", ft_motorola_32, 0x40000, "-Motorola", true},
        {"Extended Tektronix", ft_ext_tektronix, 0x40000, "-Tektronix_Extended", true},
        {"Tektronix", ft_tektronix, 0x10000, "-Tektronix", true},
        {"Atmel Generic 16-bit", ft_atmel_generic16, 0x40000, "-Atmel_Generic_Big_Endian", false},
        {"Atmel Generic 8-bit", ft_atmel_generic8, 0x10000, "", false},
        {"Binary", ft_binary, 0x40000, "-Binary", true},
    };
    const bool haveSrecCat = RunTool({"srec_cat", "-version"}, "/dev/null");
    std::printf("%-22s %4s %8s %8s %14s %7s %14s %10s\n", "format", "KB", "save ms", "load ms",
                "srec_cat->bin", "load", "srec_cat->same", "save+load");
    int result = 0;
    for (const TBenchCase& c : cases) {
        const std::uint32_t size = quick ? QuickSize : c.size;
        std::mt19937 random(size);
        THexList image;
        image.SetSize(size);
        for (std::uint32_t a = 0; a < size; ++a)
            image.SetValue(a, static_cast<std::uint8_t>(random()));
        THexList buffer;
        buffer.SetSize(size);

        const double save =
            SecondsPerRun(runs, [&] { return TFileLoader::SaveToFile(ours, image, c.type).Saved(); });
        const double load = SecondsPerRun(runs, [&] {
            TFileLoad loaded = TFileLoader::LoadFile(ours, buffer.Size());
            if (loaded.Result != fl_loaded || !loaded.Message.empty()) return false;
            buffer = std::move(loaded.Image);
            return true;
        });
        const auto srecCat = [&](const char* output) {
            if (!haveSrecCat || !*c.srecFormat) return -1.0;
            return SecondsPerRun(toolRuns, [&] {
                return RunTool({"srec_cat", ours, c.srecFormat, "-o", theirs, output}, "/dev/null");
            });
        };
        const double toBinary = srecCat("-Binary");
        const double toSame = c.srecWrites ? srecCat(c.srecFormat) : -1;

        if (save < 0 || load < 0) {
            std::printf("%-22s failed\n", c.name);
            result = 1;
            continue;
        }
        std::printf("%-22s %4u %8s %8s %14s %7s %14s %10s\n", c.name, size >> 10, Ms(save).c_str(),
                    Ms(load).c_str(), Ms(toBinary).c_str(), Ratio(toBinary, load).c_str(), Ms(toSame).c_str(),
                    Ratio(toSame, save + load).c_str());
    }
    ::unlink(ours.c_str());
    ::unlink(theirs.c_str());
    ::rmdir(folder);
    return result;
}
