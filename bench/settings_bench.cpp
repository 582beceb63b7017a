// Loading and saving settings of 1k, 32k and 256k values, through a project file and through the
// registry. Prints the time of each and how many times the 1k time it takes: time in proportion to
// the values gives ratios close to 32 and 256.

#include "bench/QuickMode.h"
#include "model/SettingsStore.h"
#include "platform/IniFile.h"
#include "platform/RegIniFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TClockType = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
    const auto start = TClockType::now();
    f();
    return std::chrono::duration<double>(TClockType::now() - start).count();
}

// `count` values, 16 to a section, with names in mixed letter case as hand edits leave them.
TISPSettings Values(std::size_t count, std::uint8_t group) {
    TISPSettings store;
    for (std::size_t i = 0; i < count; ++i)
        store.WriteValue("Section" + std::to_string(i / 16), (i % 2 ? "key" : "KEY") + std::to_string(i),
                         std::to_string(i * 7), group);
    return store;
}

struct TTimes {
    double Load;
    double Save;
};

// The place to save to (a project save starts from an empty file) or to load from.
using TOpen = std::function<std::unique_ptr<TSettingsPlace>(bool saving)>;

TTimes Times(std::size_t count, std::uint8_t group, const TOpen& open) {
    const TISPSettings values = Values(count, group);
    TTimes times{};
    // Opened before the clock starts: the registry reads the file the previous count left, which is no
    // part of the save.
    const std::unique_ptr<TSettingsPlace> place = open(true);
    times.Save = Seconds([&] { values.SaveGroup(*place, group); });
    times.Load = Seconds([&] {
        TISPSettings store;
        store.LoadGroup(*open(false), group);
        if (store.Entries().size() != count) std::abort();
    });
    return times;
}

} // namespace

int main(int argc, char** argv) {
    char folderPattern[] = "/tmp/wendrix-settings-bench-XXXXXX";
    const char* folder = ::mkdtemp(folderPattern);
    if (!folder) return 1;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    const std::string project = std::string(folder) + "/bench.prj";
    const TOpen projectFile = [&](bool saving) -> std::unique_ptr<TSettingsPlace> {
        if (saving) return std::make_unique<TIniFile>(project, "");
        return std::make_unique<TIniFile>(project);
    };
    const TOpen registryKey = [](bool) { return std::make_unique<TRegIniFile>("Software\\Bench\\GLOBAL"); };

    const std::vector<std::size_t> counts = QuickMode(argc, argv)
                                                ? std::vector<std::size_t>{1000}
                                                : std::vector<std::size_t>{1000, 32000, 256000};
    std::printf("%-9s %8s %12s %12s %10s %10s\n", "place", "values", "load ms", "save ms", "load x1k",
                "save x1k");
    for (const bool registry : {false, true}) {
        TTimes first{};
        for (const std::size_t count : counts) {
            const TTimes t = registry ? Times(count, EnvironmentGroup, registryKey)
                                      : Times(count, ProjectGroup, projectFile);
            if (count == counts[0]) first = t;
            std::printf("%-9s %8zu %12.1f %12.1f %10.1f %10.1f\n", registry ? "registry" : "project", count,
                        t.Load * 1e3, t.Save * 1e3, t.Load / first.Load, t.Save / first.Save);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
