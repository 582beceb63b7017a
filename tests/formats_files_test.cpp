#include "formats/FileLoader.h"
#include "formats/TextFile.h"
#include "formats_support.h"
#include "model/ISPDefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace formats_test;

namespace {

// The buffer a failed read must leave alone.
THexList OldImage() {
    THexList b = MakeBuffer(64, {{3, 0x33}});
    b.SetFileName("old.hex");
    return b;
}

void ExpectOldImage(const THexList& b) {
    EXPECT_EQ(b.GetFileName(), "old.hex");
    EXPECT_EQ(Contents(b), (TImage{{3, 0x33}}));
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFileLoader& e) {
        return e.Message;
    }
    return "<no exception>";
}

} // namespace

TEST(FormatFiles, UnreadableFilesRaiseAndLeaveTheBufferAlone) {
    TTempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.hex");
    WriteFile(huge, std::string(MaxTextFileSize + 1, '0'));
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {dir.File("missing.hex"), "No such file or directory"},
        {dir.Path, "not a regular file"},
        {fifo, "not a regular file"},
        {huge, "larger than 8 MiB"},
    };
    for (const Case& c : cases) {
        const std::string expected = "Cannot read file \"" + c.file + "\": " + c.reason;
        THexList b = OldImage();
        EXPECT_EQ(MessageOf([&] { TFileLoader::DetectFileType(c.file); }), expected);
        EXPECT_EQ(MessageOf([&] { TFileLoader::LoadFromFile(c.file, b, 0); }), expected);
        ExpectOldImage(b);
        if (c.file != huge) {
            EXPECT_EQ(MessageOf([&] { TFileLoader::LoadBinaryFile(c.file, b); }), expected);
            ExpectOldImage(b);
        }
    }
}

TEST(FormatFiles, TextLoadNamesTheBufferAndKeepsWhatFitted) {
    TTempDir dir;
    const std::string file = dir.File("big.hex");
    WriteFile(file, ":02003E00AABB00\r\n:02004000CCDD00\r\n:00000001FF\r\n");
    THexList b = OldImage();
    b.SetStatus(3, ps_read);
    EXPECT_EQ(TFileLoader::DetectFileType(file), ft_intel_mds);
    EXPECT_EQ(TFileLoader::LoadFromFile(file, b, 0), lr_out_of_range);
    EXPECT_EQ(b.GetFileName(), file);
    EXPECT_EQ(Contents(b), (TImage{{0x3E, 0xAA}, {0x3F, 0xBB}}));
    EXPECT_EQ(b.GetStatus(3), ps_normal);
}

TEST(FormatFiles, EmptyFileHasNoLine) {
    TTempDir dir;
    const std::string empty = dir.File("empty");
    WriteFile(empty, "");
    EXPECT_EQ(TFileLoader::DetectFileType(empty), ft_empty);
    const std::string zero = dir.File("zero");
    WriteFile(zero, std::string("\0:00000001FF\r\n", 14));
    EXPECT_EQ(TFileLoader::DetectFileType(zero), ft_empty);
}

TEST(FormatFiles, BinaryFiles) {
    struct Case {
        std::string contents;
        TLoadResult result;
        TImage bytes;
    };
    const Case cases[] = {
        // Hex digits only: pairs; anything else: raw bytes.
        {"0a1B", lr_loaded, {{0, 0x0A}, {1, 0x1B}}},
        {"0a1B7", lr_loaded, {{0, 0x0A}, {1, 0x1B}}},
        {"0a1B\r\n", lr_loaded, {{0, 0x30}, {1, 0x61}, {2, 0x31}, {3, 0x42}, {4, 0x0D}, {5, 0x0A}}},
        {"", lr_loaded, {}},
        {std::string(16, '\x5A'),
         lr_loaded,
         {{0, 0x5A},
          {1, 0x5A},
          {2, 0x5A},
          {3, 0x5A},
          {4, 0x5A},
          {5, 0x5A},
          {6, 0x5A},
          {7, 0x5A},
          {8, 0x5A},
          {9, 0x5A},
          {10, 0x5A},
          {11, 0x5A},
          {12, 0x5A},
          {13, 0x5A},
          {14, 0x5A},
          {15, 0x5A}}},
        // Larger than the buffer, even as hex text whose bytes would fit.
        {std::string(17, '\x5A'), lr_out_of_range, {{3, 0x33}}},
        {std::string(32, '1'), lr_out_of_range, {{3, 0x33}}},
    };
    TTempDir dir;
    const std::string file = dir.File("image.bin");
    for (const Case& c : cases) {
        WriteFile(file, c.contents);
        THexList b = MakeBuffer(16, {{3, 0x33}});
        b.SetFileName("old.bin");
        b.SetStatus(3, ps_read);
        EXPECT_EQ(TFileLoader::LoadBinaryFile(file, b), c.result) << c.contents;
        EXPECT_EQ(Contents(b), c.bytes) << c.contents;
        EXPECT_EQ(b.GetFileName(), c.result == lr_loaded ? file : "old.bin");
        EXPECT_EQ(b.GetStatus(3), c.result == lr_loaded ? ps_normal : ps_read);
    }
}

TEST(FormatFiles, SaveReplacesAtomically) {
    TTempDir dir;
    const std::string file = dir.File("flash.hex");
    WriteFile(file, "old contents");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    THexList b = MakeBuffer(64, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    b.SetFileName("buffer name");
    EXPECT_EQ(TFileLoader::SaveToFile(file, b, ft_intel_hex32), sr_saved);
    EXPECT_EQ(ReadFile(file), ":0400000001020304F2\r\n:00000001FF\r\n");
    EXPECT_EQ(b.GetFileName(), "buffer name");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(FormatFiles, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    TTempDir dir;
    const THexList b = MakeBuffer(64, {{0, 1}});
    // A folder in the way of the rename, and a folder that does not exist.
    const std::string folder = dir.File("taken");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (int type : {ft_intel_mds, ft_motorola_exorciser, ft_ext_tektronix, ft_tektronix, ft_atmel_generic16,
                     ft_atmel_generic8, ft_binary}) {
        EXPECT_EQ(TFileLoader::SaveToFile(folder, b, type), sr_failed) << type;
        EXPECT_EQ(TFileLoader::SaveToFile(dir.File("none/flash.hex"), b, type), sr_failed) << type;
    }
    EXPECT_EQ(TFileLoader::SaveBinaryFile(folder, b), sr_failed);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(FormatFiles, BinarySaveWritesUpToTheLastUsedLine) {
    TTempDir dir;
    const std::string file = dir.File("flash.bin");
    EXPECT_EQ(TFileLoader::SaveBinaryFile(file, MakeBuffer(64, {{0x12, 0x00}})), sr_saved);
    std::string expected(32, '\xFF');
    expected[0x12] = '\0';
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(TFileLoader::SaveToFile(file, MakeBuffer(64), ft_binary), sr_saved);
    EXPECT_EQ(ReadFile(file), "");
}
