#include "FormatsSupport.h"
#include "MessageOf.h"
#include "formats/FileLoader.h"
#include "formats/TextFile.h"
#include "model/Exceptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace formats_test;

TEST(FormatFiles, UnreadableFilesRaiseWithTheReason) {
    TTempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.hex");
    WriteFile(huge, std::string(MaxTextFileSize + 1, '0'));
    const std::string largest = dir.File("largest.hex");
    WriteFile(largest, std::string(MaxTextFileSize, '0'));
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {dir.File("missing.hex"), "No such file or directory"},
        {dir.Path, "not a regular file"},
        {fifo, "not a regular file"},
        {huge, "larger than 8 MiB"},
        {largest, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EFileLoader>([&] { TFileLoader::LoadFile(c.file, 64); }),
                  c.reason.empty() ? "<no exception>" : "Cannot read file \"" + c.file + "\": " + c.reason)
            << c.file;
}

TEST(FormatFiles, TextLoadNamesTheImageAndKeepsWhatFitted) {
    TTempDir dir;
    const std::string file = dir.File("big.hex");
    WriteFile(file, ":02003E00AABB00\r\n:02004000CCDD00\r\n:00000001FF\r\n");
    const TFileLoad load = TFileLoader::LoadFile(file, 64);
    EXPECT_EQ(load.Result, fl_out_of_range);
    EXPECT_EQ(load.FileType, ft_intel_mds);
    EXPECT_EQ(load.Image.GetFileName(), file);
    EXPECT_EQ(Contents(load.Image), (TImage{{0x3E, 0xAA}, {0x3F, 0xBB}}));
    EXPECT_EQ(load.Image.GetStatus(0x3E), ps_normal);
}

TEST(FormatFiles, EmptyFileIsRefused) {
    TTempDir dir;
    const std::string empty = dir.File("empty.hex");
    WriteFile(empty, "");
    const TFileLoad load = TFileLoader::LoadFile(empty, 64);
    EXPECT_EQ(load.Result, fl_refused);
    EXPECT_EQ(load.Message, "\"" + empty + "\": the file is empty");
}

TEST(FormatFiles, BinaryFiles) {
    struct Case {
        std::string contents;
        TFileLoadResult result;
        TImage bytes;
    };
    const std::string full(16, '\x5A');
    std::string pairs;
    for (int i = 0; i < 16; ++i)
        pairs += "5a";
    TImage fullImage;
    for (std::uint32_t a = 0; a < 16; ++a)
        fullImage[a] = 0x5A;
    const Case cases[] = {
        // Hex digits only: pairs; anything else: raw bytes.
        {"0a1B", fl_loaded, {{0, 0x0A}, {1, 0x1B}}},
        {"0a1B7", fl_loaded, {{0, 0x0A}, {1, 0x1B}}},
        {"0a1B\r\n", fl_loaded, {{0, 0x30}, {1, 0x61}, {2, 0x31}, {3, 0x42}, {4, 0x0D}, {5, 0x0A}}},
        {full, fl_loaded, fullImage},
        // A text of no format, and a file that begins with a zero byte, are raw too.
        {"text\r\n", fl_loaded, {{0, 't'}, {1, 'e'}, {2, 'x'}, {3, 't'}, {4, 0x0D}, {5, 0x0A}}},
        {std::string("\0:00000001FF", 12),
         fl_loaded,
         {{0, 0},
          {1, ':'},
          {2, '0'},
          {3, '0'},
          {4, '0'},
          {5, '0'},
          {6, '0'},
          {7, '0'},
          {8, '0'},
          {9, '1'},
          {10, 'F'},
          {11, 'F'}}},
        // A record mark or an address followed by bytes that are no text, or by data after a zero
        // byte: binary images that happen to open like records.
        {":\xC0\x01\x02", fl_loaded, {{0, ':'}, {1, 0xC0}, {2, 0x01}, {3, 0x02}}},
        {std::string(":0\0\0\x0C", 5), fl_loaded, {{0, ':'}, {1, '0'}, {2, 0}, {3, 0}, {4, 0x0C}}},
        {std::string("0010:1\0\x94", 8),
         fl_loaded,
         {{0, '0'}, {1, '0'}, {2, '1'}, {3, '0'}, {4, ':'}, {5, '1'}, {6, 0}, {7, 0x94}}},
        // A byte-order mark of UTF-16 before no ASCII character.
        {"\xFF\xFE\x12\x34", fl_loaded, {{1, 0xFE}, {2, 0x12}, {3, 0x34}}},
        {std::string("\xFE\xFF\x01\0", 4), fl_loaded, {{0, 0xFE}, {2, 0x01}, {3, 0}}},
        // A text that only here and there opens like a record.
        {"a\r\nb\r\n/bin\r\n",
         fl_loaded,
         {{0, 'a'},
          {1, 0x0D},
          {2, 0x0A},
          {3, 'b'},
          {4, 0x0D},
          {5, 0x0A},
          {6, '/'},
          {7, 'b'},
          {8, 'i'},
          {9, 'n'},
          {10, 0x0D},
          {11, 0x0A}}},
        // Larger than the buffer; a pair text counts its bytes, an odd last digit left out.
        {std::string(17, '\x5A'), fl_too_large, {}},
        {pairs, fl_loaded, fullImage},
        {pairs + "5", fl_loaded, fullImage},
        {pairs + "5A", fl_too_large, {}},
    };
    for (const Case& c : cases) {
        const TFileLoad load = TFileLoader::LoadFileContents("image.bin", c.contents, 16);
        EXPECT_EQ(load.Result, c.result) << c.contents;
        EXPECT_EQ(load.FileType, ft_binary) << c.contents;
        if (c.result == fl_loaded) {
            EXPECT_EQ(Contents(load.Image), c.bytes) << c.contents;
            EXPECT_EQ(load.Image.GetFileName(), "image.bin");
        }
    }
}

TEST(FormatFiles, SaveReplacesAtomically) {
    TTempDir dir;
    const std::string file = dir.File("flash.hex");
    WriteFile(file, "old contents");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    THexList b = MakeBuffer(64, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    b.SetFileName("buffer name");
    EXPECT_TRUE(TFileLoader::SaveToFile(file, b, ft_intel_hex32).Saved());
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
        EXPECT_EQ(
            TFileLoader::SaveToFile(folder, b, type).Problem.rfind("Cannot write \"" + folder + "\": ", 0),
            0u)
            << type;
        EXPECT_FALSE(TFileLoader::SaveToFile(dir.File("none/flash.hex"), b, type).Saved()) << type;
    }
    EXPECT_FALSE(TFileLoader::SaveBinaryFile(folder, b).Saved());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(FormatFiles, BinarySaveWritesUpToTheLastUsedLine) {
    TTempDir dir;
    const std::string file = dir.File("flash.bin");
    EXPECT_TRUE(TFileLoader::SaveBinaryFile(file, MakeBuffer(64, {{0x12, 0x00}})).Saved());
    std::string expected(32, '\xFF');
    expected[0x12] = '\0';
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_TRUE(TFileLoader::SaveToFile(file, MakeBuffer(64), ft_binary).Saved());
    EXPECT_EQ(ReadFile(file), "");
}
