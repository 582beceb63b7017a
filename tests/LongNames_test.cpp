// Saves under the longest names a folder takes (255 bytes, about 82 CJK characters): each writes its
// file whole and leaves nothing else beside it.

#include "FormatsSupport.h"
#include "LongName.h"
#include "TempFolder.h"
#include "formats/FileLoader.h"
#include "model/SettingsStore.h"
#include "platform/IniFile.h"
#include "platform/RegIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

class LongNames : public TempFolderTest {};

} // namespace

TEST_F(LongNames, BufferProjectAndRegistrySaveUnderNamesOf250And255Bytes) {
    const struct {
        const char* What;
        const char* Extension;
        std::function<void(const std::string&)> Save;
        std::string Text;
        const char* Beside; // the one other name the save leaves, the registry's lock file
    } savers[] = {
        {"buffer", ".hex",
         [](const std::string& file) {
             const THexList buffer = formats_test::MakeBuffer(16, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
             EXPECT_EQ(TFileLoader::SaveToFile(file, buffer, ft_intel_hex32).Problem, "");
         },
         ":0400000001020304F2\r\n:00000001FF\r\n", nullptr},
        {"project", ".prj",
         [](const std::string& file) {
             TISPSettings store;
             store.WriteValue("CONFIG", "DEVICE", "ATmega8", ProjectGroup);
             TIniFile project(file, "");
             store.SaveGroup(project, ProjectGroup);
         },
         "[CONFIG]\r\nDEVICE=ATmega8\r\n", nullptr},
        {"registry", "",
         [](const std::string& file) {
             TISPSettings store;
             store.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATmega8", EnvironmentGroup);
             TRegIniFile environment(RegistryRoot + "\\GLOBAL", file);
             store.SaveGroupChanges(environment, EnvironmentGroup, {});
         },
         "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\nLASTDEVICE=ATmega8\n", "registry.lock"},
    };
    for (const auto& saver : savers)
        for (const std::size_t bytes : {250, 255}) {
            SCOPED_TRACE(std::string(saver.What) + ", " + std::to_string(bytes) + " bytes");
            const std::string folder = PathOf(saver.What + std::to_string(bytes));
            std::filesystem::create_directory(folder);
            const std::string name = LongName(bytes, saver.Extension);
            ASSERT_EQ(name.size(), bytes);
            saver.Save(folder + "/" + name);
            EXPECT_EQ(ReadText(folder + "/" + name), saver.Text);
            std::set<std::string> expected{name};
            if (saver.Beside) expected.insert(saver.Beside);
            EXPECT_EQ(NamesIn(folder), expected);
        }
}
