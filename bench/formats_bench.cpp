// Loading and saving a full image in every format, side by side with srec_cat converting the same
// file in the same run. Prints the time of one load (detection included, as the window does it) plus
// one save, and how many times faster than srec_cat that is.

#include "formats/FileLoader.h"
#include "tests/RunTool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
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
};

} // namespace

int main() {
    char folderPattern[] = "/tmp/wendrix-formats-bench-XXXXXX";
    const char* folder = ::mkdtemp(folderPattern);
    if (!folder) return 1;
    const std::string ours = std::string(folder) + "/image", theirs = std::string(folder) + "/converted";

    // Tektronix and Atmel Generic 8-bit address 64 KB at most; srec_cat writes Atmel Generic up to 128 KB.
    const TBenchCase cases[] = {
        {"Intel hex", ft_intel_hex32, 0x40000, "-Intel"},
        {"Motorola S-records", ft_motorola_32, 0x40000, "-Motorola"},
        {"Extended Tektronix", ft_ext_tektronix, 0x40000, "-Tektronix_Extended"},
        {"Tektronix (64 KB)", ft_tektronix, 0x10000, "-Tektronix"},
        {"Atmel Generic 16-bit (128 KB)", ft_atmel_generic16, 0x20000, "-Atmel_Generic_Big_Endian"},
        {"Atmel Generic 8-bit (64 KB)", ft_atmel_generic8, 0x10000, ""},
        {"Binary", ft_binary, 0x40000, "-Binary"},
    };
    const bool haveSrecCat = RunTool({"srec_cat", "-version"}, "/dev/null");
    std::printf("%-32s %12s %12s %10s\n", "format", "ours ms", "srec_cat ms", "ratio");
    int result = 0;
    for (const TBenchCase& c : cases) {
        std::mt19937 random(c.size);
        THexList image;
        image.SetSize(c.size);
        for (std::uint32_t a = 0; a < c.size; ++a)
            image.SetValue(a, static_cast<std::uint8_t>(random()));
        THexList loaded;
        loaded.SetSize(c.size);

        const double mine = SecondsPerRun(20, [&] {
            if (TFileLoader::SaveToFile(ours, image, c.type) != sr_saved) return false;
            if (c.type == ft_binary) return TFileLoader::LoadBinaryFile(ours, loaded) == lr_loaded;
            return TFileLoader::DetectFileType(ours) > 0 &&
                   TFileLoader::LoadFromFile(ours, loaded, 0) == lr_loaded;
        });
        double theirsSeconds = -1;
        if (haveSrecCat && *c.srecFormat)
            theirsSeconds = SecondsPerRun(5, [&] {
                return RunTool({"srec_cat", ours, c.srecFormat, "-o", theirs, c.srecFormat}, "/dev/null");
            });

        if (mine < 0) {
            std::printf("%-32s failed\n", c.name);
            result = 1;
        } else if (theirsSeconds < 0) {
            std::printf("%-32s %12.2f %12s %10s\n", c.name, mine * 1e3, "n/a", "n/a");
        } else {
            std::printf("%-32s %12.2f %12.2f %9.1fx\n", c.name, mine * 1e3, theirsSeconds * 1e3,
                        theirsSeconds / mine);
        }
    }
    ::unlink(ours.c_str());
    ::unlink(theirs.c_str());
    ::rmdir(folder);
    return result;
}
