#include "dialogs/FontFiles.h"

#include "TahomaMissing.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char DejaVuSansFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

// The tests' fontconfig holds DejaVu's core faces and nothing else (fonts.conf.in), once the
// Tahoma file the program registered with it is gone.
TEST(FontFiles, FontconfigGivesTheRegularFaceOfAFamilyItHas) {
    const TTahomaMissing missing(SansFace);
    const struct {
        const char* family;
        std::string file;
    } cases[] = {
        {"DejaVu Sans", DejaVuSansFile},
        {"dejavu sans mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
        {"Tahoma", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontconfigRegularFile(c.family), c.file) << c.family;
}

using FontFilesInFolder = TempFolderTest;

TEST_F(FontFilesInFolder, PackageFilesAreTriedInOrderWhenFontconfigHasNone) {
    const std::string first = PathOf("first.ttf");
    const std::string second = PathOf("second.ttf");
    const std::string folder = PathOf("folder.ttf");
    const std::string missing = PathOf("missing.ttf");
    const TTahomaMissing tahoma(SansFace);
    WriteText(first, "font");
    WriteText(second, "font");
    std::filesystem::create_directory(folder);
    const struct {
        const char* name;
        const char* family;
        std::vector<const char*> files;
        std::string found;
    } cases[] = {
        {"the first file there", "Tahoma", {missing.c_str(), folder.c_str(), first.c_str(), second.c_str()}, first},
        {"none there", "Tahoma", {missing.c_str(), folder.c_str()}, ""},
        {"no package files", "Tahoma", {}, ""},
        {"fontconfig first", "DejaVu Sans", {first.c_str()}, DejaVuSansFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFontFile(c.family, c.files), c.found) << c.name;
}
