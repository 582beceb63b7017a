// Cross-checks against independent tools: files written by srec_cat and avr-objcopy load to the
// bytes they were made from, and the files we write read back through srec_cat, which verifies
// every checksum. Contents are compared, never texts.

#include "FormatsSupport.h"
#include "RunTool.h"
#include "formats/FileLoader.h"
#include "model/HexConversions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace formats_test;

namespace {

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + tool;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Empty when the tool is installed, else why the test skips. Under CI the tools are installed, so
// a missing one is also a failure.
std::string MissingTool(const std::string& tool) {
    if (OnPath(tool)) return "";
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") ADD_FAILURE() << tool << " is missing under CI";
    return "SKIPPED: " + tool + " is not installed (scripts/deps installs it)";
}

std::string RawImage(const THexList& b) {
    std::string bytes;
    for (std::uint32_t a = 0; a < b.Size(); ++a)
        bytes.push_back(static_cast<char>(b.GetValue(a)));
    return bytes;
}

struct TToolCase {
    std::string name;
    std::uint32_t size;
    // Converts the raw image file "in" into "out"; placeholders are replaced by the paths.
    std::vector<std::string> command;
};

void ExpectToolFilesLoad(const std::vector<TToolCase>& cases) {
    TTempDir dir;
    const std::string in = dir.File("in.bin"), out = dir.File("out"), log = dir.File("log");
    for (const TToolCase& c : cases) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const THexList image = RandomSparseImage(c.size, seed * 7919 + c.size);
            WriteFile(in, RawImage(image));
            std::vector<std::string> command = c.command;
            for (std::string& a : command) {
                if (a == "in") a = in;
                if (a == "out") a = out;
            }
            ASSERT_TRUE(RunTool(command, log)) << c.name << ": " << ReadFile(log);
            const TFileLoad load = TFileLoader::LoadFile(out, c.size);
            EXPECT_EQ(load.Result, fl_loaded) << c.name;
            // Their checksums agree with ours.
            EXPECT_EQ(load.Message, "") << c.name;
            EXPECT_EQ(c.name.ends_with("binary"), load.FileType == ft_binary)
                << c.name << ": " << load.FileType;
            EXPECT_EQ(Contents(load.Image), Contents(image)) << c.name << " seed " << seed;
        }
    }
}

} // namespace

TEST(FormatTools, SrecCatFilesLoadToTheSameBytes) {
    if (const std::string why = MissingTool("srec_cat"); !why.empty()) GTEST_SKIP() << why;
    // -unfill drops runs of FFh, so the records are as sparse as the image.
    auto srec = [](std::initializer_list<std::string> format) {
        std::vector<std::string> c = {"srec_cat", "in", "-binary", "-unfill", "0xFF", "4", "-o", "out"};
        c.insert(c.end(), format);
        return c;
    };
    ExpectToolFilesLoad({
        {"srec_cat intel", 0x40000, srec({"-Intel"})},
        {"srec_cat motorola", 0x40000, srec({"-Motorola"})},
        {"srec_cat motorola without counts", 0x40000, srec({"-Motorola", "-disable=data-count"})},
        {"srec_cat motorola S1", 0x10000, srec({"-Motorola", "-address-length=2"})},
        {"srec_cat motorola S3 and S7", 0x40000,
         srec({"-Motorola", "-address-length=4", "-execution-start-address=0"})},
        {"srec_cat motorola S2 and S9", 0x40000, srec({"-Motorola", "-execution-start-address=0"})},
        {"srec_cat tektronix", 0x10000, srec({"-Tektronix"})},
        {"srec_cat extended tektronix", 0x40000, srec({"-Tektronix_Extended"})},
        // Whole words only: a lone byte of a word is padded with FFh. srec_cat writes at most 128 KB.
        {"srec_cat atmel generic",
         0x20000,
         {"srec_cat", "in", "-binary", "-unfill", "0xFF", "4", "-fill", "0xFF", "-within", "in", "-binary",
          "-unfill", "0xFF", "4", "-range-padding", "2", "-o", "out", "-Atmel_Generic_Big_Endian"}},
        {"srec_cat binary", 0x40000, {"srec_cat", "in", "-binary", "-o", "out", "-Binary"}},
    });
}

TEST(FormatTools, AvrObjcopyFilesLoadToTheSameBytes) {
    if (const std::string why = MissingTool("avr-objcopy"); !why.empty()) GTEST_SKIP() << why;
    auto objcopy = [](const std::string& format) {
        return std::vector<std::string>{"avr-objcopy", "-I", "binary", "-O", format, "in", "out"};
    };
    ExpectToolFilesLoad({
        {"avr-objcopy ihex", 0x40000, objcopy("ihex")},
        {"avr-objcopy srec", 0x40000, objcopy("srec")},
        {"avr-objcopy srec 64 KB", 0x10000, objcopy("srec")},
        {"avr-objcopy tekhex", 0x40000, objcopy("tekhex")},
        {"avr-objcopy binary", 0x40000, objcopy("binary")},
    });
}

TEST(FormatTools, SrecCatReadsOurFilesToTheSameBytes) {
    if (const std::string why = MissingTool("srec_cat"); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        int type;
        const char* format;
        std::uint32_t size;
    };
    const Case cases[] = {
        {ft_intel_hex32, "-Intel", 0x40000},    {ft_intel_hex32, "-Intel", 0x10000},
        {ft_motorola_32, "-Motorola", 0x40000}, {ft_ext_tektronix, "-Tektronix_Extended", 0x40000},
        {ft_tektronix, "-Tektronix", 0x10000},  {ft_atmel_generic16, "-Atmel_Generic_Big_Endian", 0x40000},
        {ft_binary, "-Binary", 0x40000},
    };
    TTempDir dir;
    const std::string ours = dir.File("ours"), out = dir.File("out.bin"), log = dir.File("log");
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const THexList image =
                RandomSparseImage(c.size, seed * 104729 + static_cast<std::uint32_t>(c.type));
            ASSERT_TRUE(TFileLoader::SaveToFile(ours, image, c.type).Saved());
            const std::string size = std::to_string(c.size);
            ASSERT_TRUE(
                RunTool({"srec_cat", ours, c.format, "-fill", "0xFF", "0", size, "-o", out, "-Binary"}, log))
                << c.format << ": " << ReadFile(log);
            EXPECT_EQ(ReadFile(out), RawImage(image)) << c.format << " seed " << seed;
        }
    }
}

TEST(FormatTools, AnElfFileIsRefusedAndTheConversionItNamesLoads) {
    if (const std::string why = MissingTool("avr-objcopy"); !why.empty()) GTEST_SKIP() << why;
    TTempDir dir;
    const std::string in = dir.File("in.bin"), elf = dir.File("image.elf"), hex = dir.File("image.hex"),
                      log = dir.File("log");
    const THexList image = RandomSparseImage(0x10000, 17);
    WriteFile(in, RawImage(image));
    ASSERT_TRUE(RunTool({"avr-objcopy", "-I", "binary", "-O", "elf32-avr", in, elf}, log)) << ReadFile(log);
    const TFileLoad refused = TFileLoader::LoadFile(elf, 0x10000);
    EXPECT_EQ(refused.Result, fl_refused);
    EXPECT_EQ(refused.Message, Quoted(elf) + ": the file is an ELF file; convert it to Intel hex first, e.g. "
                                             "avr-objcopy -O ihex");
    ASSERT_TRUE(RunTool({"avr-objcopy", "-O", "ihex", elf, hex}, log)) << ReadFile(log);
    const TFileLoad load = TFileLoader::LoadFile(hex, 0x10000);
    EXPECT_EQ(load.Result, fl_loaded);
    EXPECT_EQ(Contents(load.Image), Contents(image));
}
