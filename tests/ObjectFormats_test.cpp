#include "FormatsSupport.h"
#include "formats/FileLoader.h"
#include "formats/TextFile.h"
#include "model/Exceptions.h"

#include <gtest/gtest.h>

using namespace formats_test;

namespace {

using TText = std::vector<std::string>;

std::string Joined(const TText& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

int DetectedType(const TText& lines) {
    return TFileLoader::DetectFileType(TLines(lines.begin(), lines.end())).Type;
}

// What a device of `size` bytes makes of the file.
TFileLoad Loaded(const std::string& contents, std::uint32_t size) {
    return TFileLoader::LoadFileContents("image.hex", contents, size);
}

} // namespace

TEST(Formats, TypeNames) {
    const std::pair<int, const char*> names[] = {
        {-2, "File empty or binary"},
        {-1, "File not found"},
        {0, "Auto Detect (Intel, Motorola, Tektronix)"},
        {1, "Intel Intellex 8/MDS"},
        {2, "Intel MCS-86"},
        {3, "Intel Hex-32"},
        {4, "Motorola EXORciser"},
        {5, "Motorola EXORmacs"},
        {6, "Motorola 32-bit"},
        {7, "Extended Tektronix"},
        {8, "Tektronix"},
        {9, "Atmel Generic 16-Bit"},
        {10, "Atmel Generic 8-Bit"},
        {11, "Binary File"},
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ(TFileLoader::FileTypeName(id), name) << id;
    for (int id : {-3, 12}) {
        try {
            TFileLoader::FileTypeName(id);
            ADD_FAILURE() << id;
        } catch (const EUnknownFileType& e) {
            EXPECT_EQ(e.Message, "Unknown File ID");
        }
    }
}

TEST(Formats, SplitLines) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"", {}},
        {std::string("\0:00000001FF", 12), {}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(Formats, Detection) {
    struct Case {
        TText lines;
        int type;
    };
    const Case cases[] = {
        {{}, ft_empty},
        // Empty lines only: Atmel Generic 16-bit, with nothing to load.
        {{"", ""}, ft_atmel_generic16},
        // Intel: the record kinds decide the type; checksums are not checked.
        {{":0400000001020304F2", ":00000001FF"}, 1},
        {{":0400000001020304F3"}, 1},
        {{":020000040001F9", ":0400000001020304F2", ":00000001FF"}, 3},
        {{":020000021000EC", ":0400000001020304F2", ":00000001FF"}, 2},
        {{":0400000305000000F4", ":020000021000EC"}, 3},
        {{":0400000001020304F2", ":00000001FF", "not a record"}, 1},
        {{":04000000aabbccddEE"}, 1},
        {{":0500000001020304F2"}, ft_unknown},
        {{":0400000601020304F2"}, ft_unknown},
        {{":040000000102030"}, ft_unknown},
        // Segment and upper-address records hold exactly one 16-bit value.
        {{":00000002FE"}, ft_unknown},
        {{":0100000400FB", ":00000001FF"}, ft_unknown},
        {{":0400000400010000F7", ":00000001FF"}, ft_unknown},
        {{":03000002100000EB", ":00000001FF"}, ft_unknown},
        // S-records.
        {{"S107000001020304EE", "S9030000FC"}, 4},
        {{"S2080100000102030400", "S9030000FC"}, 5},
        {{"S30900010000AABBCCDDE7", "S9030000FC"}, 6},
        {{"S30900010000AABBCCDDE8", "S9030000FC"}, 6},
        // A later record of a narrower kind does not lower the type.
        {{"S2080100000102030400", "S107000001020304EE", "S9030000FC"}, 5},
        {{"S30900010000AABBCCDDE7", "S2080100000102030400", "S9030000FC"}, 6},
        {{"S107000001020304EE", "S9030000FC", "junk"}, 4},
        {{"s1070000010203040AEE"}, ft_unknown},
        {{"S1070000aabbccdd0A", "S9030000FC"}, 4},
        // A data record too short for its own address.
        {{"S3030000FC"}, ft_unknown},
        {{"S1020000"}, ft_unknown},
        // Header, count and end records as srec_cat and avr-objcopy write them.
        {{"S00600004844521B", "S107000001020304EE", "S5030001FB", "S9030000FC"}, 4},
        {{"S2080100000102030400", "S5030001FB", "S804000000FB"}, 5},
        {{"S30900010000AABBCCDDE7", "S5030001FB", "S70500000000FA"}, 6},
        {{"S2080100000102030400", "S604000001FA", "S804000000FB"}, 5},
        // Extended Tektronix.
        {{"%116683100AABBCCDD", "%0E81E800000000"}, 7},
        {{"%116683100AABBCCDD"}, 7},
        {{"%1A3xyz_symbol_name", "%116683100AABBCCDD"}, 7},
        {{"%1A3xyz_symbol_name"}, ft_unknown},
        {{"%126683100AABBCCDD"}, ft_unknown},
        {{"%117683100AABBCCDD"}, ft_unknown},
        // Address length past the end of the block, or no address-length digit at all.
        {{"%07600F1"}, ft_unknown},
        {{"%05600"}, ft_unknown},
        // Tektronix: the header checksum is the one checksum detection tests.
        {{"/00100203010203", "/00000000"}, 8},
        {{"/00100203010204", "/00000000"}, 8},
        {{"/00100204010203", "/00000000"}, ft_unknown},
        {{"/0010020301"}, ft_unknown},
        {{"/00000000", "junk"}, 8},
        // A count of 00 with a data checksum is no termination record: the scan goes on.
        {{"/0000000000", "/00100203010203"}, 8},
        {{"/0000000000", "junk"}, ft_unknown},
        // Atmel Generic.
        {{"000010:1234", "000011:5678"}, 9},
        {{"0010:12", "", "0011:ab"}, 10},
        {{"000010:1234", "0010:12"}, ft_unknown},
        {{"000010:12G4"}, ft_unknown},
        {{"00:010:1234"}, ft_unknown},
        {{"0010:1:"}, ft_unknown},
        {{"000010;1234"}, ft_unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectedType(c.lines), c.type) << Joined(c.lines);
}

TEST(Formats, Loading) {
    struct Case {
        TText lines;
        std::uint32_t size;
        TFileLoadResult result;
        TImage bytes;
    };
    const Case cases[] = {
        {{":0400000001020304F2", ":00000001FF"}, 64, fl_loaded, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {{":020000040001F9", ":0400000001020304F2", ":00000001FF"},
         0x20000,
         fl_loaded,
         {{0x10000, 1}, {0x10001, 2}, {0x10002, 3}, {0x10003, 4}}},
        {{":020000021000EC", ":0400000001020304F2"},
         0x20000,
         fl_loaded,
         {{0x10000, 1}, {0x10003, 4}, {0x10001, 2}, {0x10002, 3}}},
        // Segment and upper address add up; an offset near FFFFh runs on past 64 KB instead of wrapping.
        {{":020000040001F9", ":020000021000EC", ":01000000AA00"}, 0x30000, fl_loaded, {{0x20000, 0xAA}}},
        {{":02FFFF00AABB00"}, 0x20000, fl_loaded, {{0xFFFF, 0xAA}, {0x10000, 0xBB}}},
        {{":02FFFF00AABB00"}, 0x10000, fl_out_of_range, {{0xFFFF, 0xAA}}},
        {{":01003F00AA00"}, 64, fl_loaded, {{0x3F, 0xAA}}},
        {{":02003E00AABB00", ":02003F00CCDD00"}, 64, fl_out_of_range, {{0x3E, 0xAA}, {0x3F, 0xCC}}},
        {{":02000000aabb00", "", ":00000001FF", ":01000400CC00"}, 64, fl_loaded, {{0, 0xAA}, {1, 0xBB}}},
        {{":020000040001F9", ":01000000AA00"}, 0x10000, fl_out_of_range, {}},
        // Start addresses move nothing.
        {{":0400000300010000F8", ":0400000500010000F6", ":01000000AA00"}, 0x20000, fl_loaded, {{0, 0xAA}}},
        // S-records.
        {{"S30900010000AABBCCDDE7", "S9030000FC"},
         0x20000,
         fl_loaded,
         {{0x10000, 0xAA}, {0x10001, 0xBB}, {0x10002, 0xCC}, {0x10003, 0xDD}}},
        {{"S00600004844521B", "S1050010AABB00", "S5030001FB", "S9030000FC", "S1040000CC00"},
         64,
         fl_loaded,
         {{0x10, 0xAA}, {0x11, 0xBB}}},
        {{"S2050100FFAA00", "S804000000FB", "S1040000CC00"}, 0x20000, fl_loaded, {{0x100FF, 0xAA}}},
        {{"S30600000001AA00", "S70500000000FA", "S1040000CC00"}, 64, fl_loaded, {{1, 0xAA}}},
        {{"S1050040AABB00"}, 64, fl_out_of_range, {}},
        {{"S30680000000AA00"}, 64, fl_out_of_range, {}},
        // Extended Tektronix: the address has as many digits as its length digit says, never wrapping.
        {{"%116683100AABBCCDD", "%0E81E800000000"},
         0x200,
         fl_loaded,
         {{0x100, 0xAA}, {0x101, 0xBB}, {0x102, 0xCC}, {0x103, 0xDD}}},
        {{"%0C6003100AAB"}, 0x200, fl_loaded, {{0x100, 0xAA}}},
        {{"%0A6000AABB"}, 64, fl_loaded, {{0, 0xAA}, {1, 0xBB}}},
        {{"%1A3xyz_symbol_name", "%0A60022ABB"}, 64, fl_loaded, {{0x2A, 0xBB}}},
        {{"%116009100000000AA"}, 0x10000, fl_out_of_range, {}},
        // Tektronix.
        {{"/00100203010203", "/00000000", "/0000010101FF"}, 64, fl_loaded, {{0x10, 0x01}, {0x11, 0x02}}},
        {{"/003F0214AABB00"}, 64, fl_out_of_range, {{0x3F, 0xAA}}},
        // Any count of 0 ends the load, with or without a data checksum.
        {{"/0000000000", "/00100203010203"}, 64, fl_loaded, {}},
        // Atmel Generic.
        {{"000010:1234"}, 64, fl_loaded, {{0x21, 0x12}, {0x20, 0x34}}},
        {{"00001f:ab12"}, 64, fl_loaded, {{0x3F, 0xAB}, {0x3E, 0x12}}},
        {{"000020:1234"}, 64, fl_out_of_range, {}},
        {{"0010:12", "003f:cd"}, 64, fl_loaded, {{0x10, 0x12}, {0x3F, 0xCD}}},
        {{"0040:12"}, 64, fl_out_of_range, {}},
        // Nothing to load.
        {{"", ""}, 64, fl_loaded, {}},
    };
    for (const Case& c : cases) {
        const TFileLoad load = Loaded(Joined(c.lines), c.size);
        EXPECT_EQ(load.Result, c.result) << Joined(c.lines);
        EXPECT_EQ(Contents(load.Image), c.bytes) << Joined(c.lines);
        EXPECT_EQ(load.Image.Size(), c.size);
        EXPECT_EQ(load.Image.GetFileName(), "image.hex");
    }
}

TEST(Formats, RefusalsNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        std::string contents;
        std::string problem; // after "\"image.hex\" "
    };
    const Case cases[] = {
        // Intel.
        {":0400000001020304F2\r\n:000000\r\n", "line 2: a record has at least 11 characters, this one 7"},
        {":04000000010G0304F2\r\n", "line 1, column 13: 'G' is not a hex digit"},
        {":0400000001020304F2 \r\n", "line 1, column 20: a blank is not a hex digit"},
        {":0400000001020304F\r\n", "line 1: an odd number of digits after the ':'"},
        {":1000000001020304F2\r\n", "line 1: the count says 16 data bytes, the line holds 4"},
        {":0400000601020304F2\r\n", "line 1, column 8: record type 06 is unknown"},
        {":0400000400010000F7\r\n", "line 1: a record of type 04 holds 2 data bytes, this one 4"},
        {":0400000001020304F2\r\nS9030000FC\r\n", "line 2, column 1: 'S' where a record begins with ':'"},
        // What comes before the first record.
        {"\xEF\xBB\xBF:00000001FF\r\n",
         "line 1, column 1: a UTF-8 byte-order mark before the ':' that begins a record"},
        {"  :00000001FF\r\n", "line 1, column 1: blanks before the ':' that begins a record"},
        {"\r\n \t\r\n:00000001FF\r\n", "line 2: a line of blanks, where a record begins with ':'"},
        // Motorola.
        {"S1070000010203\r\n", "line 1: the count says 7 bytes after it, the line holds 5"},
        {"S1070000010203040\r\n", "line 1: an odd number of digits after the record type"},
        {"S107000001020304EE\r\nSX\r\n", "line 2, column 2: 'X' is not a record type digit"},
        {"S2030000FC\r\n", "line 1: the count 3 leaves no room for the address and checksum of an S2 record"},
        {"S5030001FB\r\n", "line 1: the file has no data record and no end record"},
        // Extended Tektronix.
        {"%116683100AABBCCD\r\n",
         "line 1: the block length says 17 characters after the '%', the line holds 16"},
        {"%0A7000AABB\r\n", "line 1, column 4: block type '7' is none of 6, 3 and 8"},
        {"%0760091\r\n", "line 1, column 7: the address runs past the end of the block"},
        {"%1A3xyz_symbol_name\r\n", "line 1: the file has no data record and no end record"},
        // Tektronix: the header checksum is part of the format.
        {"/00100204010203\r\n",
         "line 1, column 8: the header checksum is 04, the address and count digits add up to 03"},
        {"/001002030102\r\n", "line 1: the count says 2 data bytes, the line holds 1"},
        // A line before records of a marked format, where most lines are records.
        {"; made by tool\r\n:0400000001020304F2\r\n:00000001FF\r\n",
         "line 1, column 1: ';' where a record begins with ':'"},
        {"; made by H\xE9l\xE8ne\r\n:0400000001020304F2\r\n:00000001FF\r\n",
         "line 1, column 1: ';' where a record begins with ':'"},
        {"\x1A\r\n:0400000001020304F2\r\n:00000001FF\r\n",
         "line 1, column 1: byte 1Ah where a record begins with ':'"},
        // A damaged text cut by a zero byte, or ended by the end-of-file byte of old tools.
        {std::string(":0400000001020304F2\r\n:0000\r\n\0:00000001FF\r\n", 42),
         "line 2: a record has at least 11 characters, this one 5"},
        {":0400000001020304F2\r\n:0000\r\n\x1A", "line 2: a record has at least 11 characters, this one 5"},
        {"# note\r\nS107000001020304EE\r\nS9030000FC\r\n",
         "line 1, column 1: '#' where a record begins with 'S'"},
        // Atmel Generic: lines cut short, with a blank or a tab, or with something else in between.
        {"000010:1234\r\n000020:5678\r\n000040:12\r\n",
         "line 3: the line ends after 9 characters, an Atmel Generic 16-bit line has 11"},
        {"000040:12\r\n", "line 1: the line ends after 9 characters, an Atmel Generic 16-bit line has 11"},
        {"000010:1234\r\n000011:5678 \r\n",
         "line 2, column 12: a blank after the end of an Atmel Generic 16-bit line"},
        {"0010:12\r\n0011:34\t\r\n", "line 2, column 8: a tab after the end of an Atmel Generic 8-bit line"},
        {"0010:12\r\n0011:\t34\r\n", "line 2, column 6: a tab is not a hex digit"},
        {"\t0010:12\r\n0011:34\r\n",
         "line 1: an Atmel Generic line holds 6 address digits, ':' and 4 data digits, or 4, ':' and 2"},
        {"000010:1234\r\n000011;5678\r\n", "line 2, column 7: ';' where the ':' after the address belongs"},
        {"; made by tool\r\n000010:1234\r\n000011:5678\r\n",
         "line 1: an Atmel Generic line holds 6 address digits, ':' and 4 data digits, or 4, ':' and 2"},
        {"0010:12\r\n0011:34\r\n\r\nend\r\n", "line 4, column 2: 'n' is not a hex digit"},
    };
    for (const Case& c : cases) {
        const TFileLoad load = Loaded(c.contents, 64);
        EXPECT_EQ(load.Result, fl_refused) << c.contents;
        EXPECT_EQ(load.FileType, ft_unknown) << c.contents;
        EXPECT_EQ(load.Message, "\"image.hex\" " + c.problem) << c.contents;
    }
}

namespace {

// The text in UTF-16 with its byte-order mark.
std::string Utf16(std::string_view text, bool highFirst) {
    std::string wide = highFirst ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text)
        wide += highFirst ? std::string{'\0', c} : std::string{c, '\0'};
    return wide;
}

} // namespace

TEST(Formats, FilesOfOtherKindsAreRefusedSayingWhatToDo) {
    const std::string intel = ":0400000001020304F2\r\n:00000001FF\r\n";
    const std::string utf16 = "the file is UTF-16 text; save it as plain ASCII";
    const std::string elf =
        "the file is an ELF file; convert it to Intel hex first, e.g. avr-objcopy -O ihex";
    const std::pair<std::string, std::string> cases[] = {
        {Utf16(intel, false), utf16},
        {Utf16(intel, true), utf16},
        {Utf16("000010:1234\r\n", false), utf16},
        {std::string("\x7F"
                     "ELF\x01\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x53\0",
                     20),
         elf},
    };
    for (const auto& [contents, problem] : cases) {
        const TFileLoad load = Loaded(contents, 64);
        EXPECT_EQ(load.Result, fl_refused) << contents;
        EXPECT_EQ(load.Message, "\"image.hex\": " + problem) << contents;
    }
}

TEST(Formats, WrongChecksumsLoadWithAWarning) {
    struct Case {
        std::string contents;
        std::string warning;
    };
    const Case cases[] = {
        {":0400000001020304F2\r\n:00000001FF\r\n", ""},
        {":0400000001020304F3\r\n:00000001FF\r\n", "wrong checksum in line 1"},
        {":0400000001020304F3\r\n\r\n:00000001FE\r\n", "wrong checksum in 2 lines, the first is line 1"},
        // Lines after the end record are not read.
        {":0400000001020304F2\r\n:00000001FF\r\n:0400000001020304F3\r\n", ""},
        {"S00600004844521B\r\nS107000001020304EE\r\nS9030000FC\r\n", ""},
        {"S00600004844521C\r\nS107000001020304EF\r\nS9030000FC\r\n",
         "wrong checksum in 2 lines, the first is line 1"},
        {"%116683100AABBCCDD\r\n%0E81E800000000\r\n", ""},
        {"%116693100AABBCCDD\r\n%0E81E800000000\r\n", "wrong checksum in line 1"},
        // Symbol names have no digit sum to test.
        {"%1A3xyz_symbol_name\r\n%116683100AABBCCDD\r\n", ""},
        {"/00100203010203\r\n/00000000\r\n", ""},
        {"/00100203010204\r\n/00000000\r\n", "wrong checksum in line 1"},
    };
    for (const Case& c : cases) {
        const TFileLoad load = Loaded(c.contents, 0x200);
        EXPECT_EQ(load.Result, fl_loaded) << c.contents;
        EXPECT_EQ(load.Message, c.warning) << c.contents;
        EXPECT_NE(Contents(load.Image), TImage{}) << c.contents;
    }
}

TEST(Formats, DifferentDataAtOneAddressLoadsWithAWarning) {
    struct Case {
        TText lines;
        TImage bytes;
        std::string warning;
    };
    const Case cases[] = {
        // The same data twice, whole or in part, is no conflict.
        {{":0100000011EE", ":0100000011EE"}, {{0, 0x11}}, ""},
        {{":0400000001020304F2", ":020001000203F8"}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, ""},
        {{":0400000001020304F2", ":0200010002BB40"},
         {{0, 1}, {1, 2}, {2, 0xBB}, {3, 4}},
         "different data for address 0002h in line 2"},
        // The later record's byte stays.
        {{":0100000011EE", "", ":0100000022DD"}, {{0, 0x22}}, "different data for address 0000h in line 3"},
        // Each line that conflicts counts once, however many of its bytes do.
        {{":0400000001020304F2", ":0200020011AA41", ":0100000022DD", ":0100020033CA"},
         {{0, 0x22}, {1, 2}, {2, 0x33}, {3, 0xAA}},
         "different data for an address in 3 lines, the first is address 0002h in line 2"},
        // Across extended addresses: what counts is the address the record reaches.
        {{":020000040001F9", ":0100000011EE", ":020000040000FA", ":020000021000EC", ":0100000022DD"},
         {{0x10000, 0x22}},
         "different data for address 10000h in line 5"},
        {{":0100000011EE", ":020000040001F9", ":0100000022DD"}, {{0, 0x11}, {0x10000, 0x22}}, ""},
        // Every format with addresses in its records.
        {{"S104001011DA", "S104001022C9", "S9030000FC"},
         {{0x10, 0x22}},
         "different data for address 0010h in line 2"},
        {{"S20501000011E8", "S20501000011E8", "S9030000FC"}, {{0x10000, 0x11}}, ""},
        {{"%0B617301011", "%0B619301022"}, {{0x10, 0x22}}, "different data for address 0010h in line 2"},
        {{"/001001021102", "/001001022204", "/00000000"},
         {{0x10, 0x22}},
         "different data for address 0010h in line 2"},
        {{"000010:1234", "000010:1235"},
         {{0x21, 0x12}, {0x20, 0x35}},
         "different data for address 0020h in line 2"},
        {{"000010:1234", "000010:1234"}, {{0x21, 0x12}, {0x20, 0x34}}, ""},
        {{"0010:12", "0011:34", "0010:13"},
         {{0x10, 0x13}, {0x11, 0x34}},
         "different data for address 0010h in line 3"},
        // Beside a wrong checksum.
        {{":0100000011EF", ":0100000022DD"},
         {{0, 0x22}},
         "wrong checksum in line 1; different data for address 0000h in line 2"},
    };
    for (const Case& c : cases) {
        const TFileLoad load = Loaded(Joined(c.lines), 0x20000);
        EXPECT_EQ(load.Result, fl_loaded) << Joined(c.lines);
        EXPECT_EQ(Contents(load.Image), c.bytes) << Joined(c.lines);
        EXPECT_EQ(load.Message, c.warning) << Joined(c.lines);
    }
}

TEST(Formats, MalformedInputStaysInsideItsLine) {
    // Every prefix of well-formed records, and each with one character changed, must detect and
    // load or be refused with a reason, without reading outside the line (the sanitizers watch) and
    // without throwing.
    const TText records = {":10000000000102030405060708090A0B0C0D0E0F78",
                           ":020000040001F9",
                           ":020000021000EC",
                           "S30900010000AABBCCDDE7",
                           "S2080100000102030400",
                           "S804000000FB",
                           "%116683100AABBCCDD",
                           "%0E81E800000000",
                           "%1A3xyz_symbol_name",
                           "/00100203010203",
                           "/00000000",
                           "000010:1234",
                           "0010:12"};
    for (const std::string& record : records) {
        for (std::size_t length = 0; length <= record.size(); ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                for (char c : {'0', 'F', ':', '%', 'g', '\0'}) {
                    std::string line = record.substr(0, length);
                    if (at < length) line[at] = c;
                    TFileLoad load;
                    EXPECT_NO_THROW(load = Loaded(Joined({line, line}), 64)) << line;
                    if (load.Result == fl_refused)
                        EXPECT_FALSE(load.Message.empty()) << line;
                    else
                        EXPECT_EQ(load.Image.Size(), 64u) << line;
                }
            }
        }
    }
}

namespace {

struct TGolden {
    std::uint32_t size;
    TImage bytes;
    int type;
    TText lines;
};

std::string SavedText(const THexList& b, int type) {
    TTempDir dir;
    const std::string file = dir.File("saved");
    EXPECT_EQ(TFileLoader::SaveToFile(file, b, type).Problem, "") << type;
    return ReadFile(file);
}

} // namespace

TEST(Formats, SavedTexts) {
    const TImage four = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    auto at = [](std::uint32_t base, const TImage& image) {
        TImage moved;
        for (const auto& [a, v] : image)
            moved[a + base] = v;
        return moved;
    };
    const TGolden cases[] = {
        {64, {}, 1, {":00000001FF"}},
        {64, {}, 4, {"S9030000FC"}},
        {64, {}, 7, {"%0E81E800000000"}},
        {64, {}, 8, {"/00000000"}},
        {64, {}, 9, {}},
        {64, {}, 10, {}},
        {64, four, 1, {":0400000001020304F2", ":00000001FF"}},
        {64, four, 2, {":0400000001020304F2", ":00000001FF"}},
        {64, four, 3, {":0400000001020304F2", ":00000001FF"}},
        {0x40000,
         at(0x10000, four),
         1,
         {":020000040000FA", ":020000040001F9", ":0400000001020304F2", ":00000001FF"}},
        {0x40000,
         at(0x20000, four),
         1,
         {":020000040000FA", ":020000040001F9", ":020000040002F8", ":0400000001020304F2", ":00000001FF"}},
        // Every upper address is written, across gaps and above 256 KB.
        {0x60000,
         {{0, 0xAA}, {0x50000, 0xBB}},
         1,
         {":020000040000FA", ":01000000AA55", ":020000040001F9", ":020000040002F8", ":020000040003F7",
          ":020000040004F6", ":020000040005F5", ":01000000BB44", ":00000001FF"}},
        // Leading FFh of a line are written, trailing ones and all-FFh lines are not.
        {64, {{0x25, 0x55}}, 1, {":06002000FFFFFFFFFF558A", ":00000001FF"}},
        {64, {{0, 1}, {0x30, 2}}, 1, {":0100000001FE", ":0100300002CD", ":00000001FF"}},
        {0x20000, {{0xFFF0, 0xAA}, {0x10000, 0xBB}}, 4, {"S104FFF0AA62", "S205010000BB3E", "S9030000FC"}},
        {0x20000, {{0xFFF0, 0xAA}, {0x10000, 0xBB}}, 6, {"S104FFF0AA62", "S205010000BB3E", "S9030000FC"}},
        {0x200,
         at(0x100, {{0, 0xAA}, {1, 0xBB}, {2, 0xCC}, {3, 0xDD}}),
         7,
         {"%1366C500100AABBCCDD", "%0E81E800000000"}},
        {64, {{0x10, 1}, {0x11, 2}}, 8, {"/00100203010203", "/00000000"}},
        {64, {{0x20, 0x34}, {0x21, 0x12}}, 9, {"000010:1234"}},
        {64, {{0x20, 0x34}, {0x23, 0x12}}, 9, {"000010:FF34", "000011:12FF"}},
        {64, {{0x20, 0x34}, {0x3F, 0x12}}, 10, {"0020:34", "003F:12"}},
        {0x10000, {{0xFFFF, 0x12}}, 10, {"FFFF:12"}},
        {0x10000, {{0xFFFF, 0x12}}, 8, {"/FFF0102EFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12C5", "/00000000"}},
    };
    for (const TGolden& c : cases) {
        const THexList b = MakeBuffer(c.size, c.bytes);
        EXPECT_EQ(SavedText(b, c.type), Joined(c.lines)) << c.type << " " << Joined(c.lines);
    }
}

TEST(Formats, SaveRefusalsSayWhyAndKeepTheOldFile) {
    struct Case {
        int type;
        std::uint32_t address; // of the one byte that is not FFh
        std::string problem;
    };
    const Case cases[] = {
        {ft_tektronix, 0x10000, "Tektronix cannot address above FFFFh"},
        {ft_atmel_generic8, 0x10000, "Atmel Generic 8-bit cannot address above FFFFh"},
        {ft_ext_tektronix, 0x100000, "Extended Tektronix cannot address above FFFFFh"},
        {ft_motorola_exorciser, 0x1000000, "Motorola S-records cannot address above FFFFFFh"},
        {ft_atmel_generic16, 0x2000000, "Atmel Generic 16-bit cannot address above 1FFFFFFh"},
        {ft_unknown, 0, "no format has the file type 0"},
        {-2, 0, "no format has the file type -2"},
        {12, 0, "no format has the file type 12"},
    };
    TTempDir dir;
    const std::string file = dir.File("old.hex");
    WriteFile(file, "old contents");
    for (const Case& c : cases) {
        const THexList b = MakeBuffer(c.address + 1, {{c.address, 0x12}});
        EXPECT_EQ(TFileLoader::SaveToFile(file, b, c.type).Problem, c.problem) << c.type;
        EXPECT_EQ(ReadFile(file), "old contents") << c.type;
    }
    // One address below each limit is written.
    for (const Case& c : cases) {
        if (c.address == 0) continue;
        const THexList b = MakeBuffer(c.address, {{c.address - 1, 0x12}});
        EXPECT_TRUE(TFileLoader::SaveToFile(file, b, c.type).Saved()) << c.type;
    }
}

TEST(Formats, RoundTripOfRandomSparseImages) {
    struct Case {
        int type;
        std::uint32_t size;
    };
    const Case cases[] = {{1, 0x40000}, {4, 0x40000},  {7, 0x40000}, {8, 0x10000},
                          {9, 0x40000}, {10, 0x10000}, {11, 0x40000}};
    TTempDir dir;
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            const THexList image = RandomSparseImage(c.size, seed * 31 + static_cast<std::uint32_t>(c.type));
            const std::string file = dir.File("image");
            ASSERT_TRUE(TFileLoader::SaveToFile(file, image, c.type).Saved()) << c.type;
            const TFileLoad load = TFileLoader::LoadFile(file, c.size);
            EXPECT_EQ(load.Result, fl_loaded) << c.type;
            EXPECT_EQ(load.Message, "") << c.type;
            EXPECT_EQ(c.type == ft_binary, load.FileType == ft_binary)
                << c.type << " read as " << load.FileType;
            EXPECT_EQ(Contents(load.Image), Contents(image)) << c.type << " seed " << seed;
            EXPECT_EQ(load.Image.GetFileName(), file);
        }
    }
}
