#include "model/ChoiceLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct List {
    const char* name;
    const char* text;
    std::size_t entries;
    bool endsWithCrLf;
};

const List kLists[] = {
    {"B1", B1, 4, false},    {"B2", B2, 4, false},    {"B3", B3, 4, false},    {"B4", B4, 4, false},
    {"B5", B5, 4, false},    {"B6", B6, 4, false},    {"C1", C1, 16, false},   {"C2", C2, 4, false},
    {"C3", C3, 16, false},   {"C4", C4, 8, false},    {"C5", C5, 16, false},   {"C6", C6, 16, false},
    {"C7", C7, 16, false},   {"C8", C8, 8, false},    {"C9", C9, 16, false},   {"C10", C10, 16, false},
    {"C11", C11, 16, false}, {"C12", C12, 4, false},  {"C13", C13, 15, false}, {"C14", C14, 12, false},
    {"C15", C15, 16, false}, {"C16", C16, 16, false}, {"C17", C17, 16, false}, {"C18", C18, 16, false},
    {"C19", C19, 16, false}, {"C20", C20, 10, false}, {"C21", C21, 16, false}, {"C22", C22, 2, false},
    {"C23", C23, 16, false}, {"C24", C24, 15, false}, {"C25", C25, 16, false}, {"C26", C26, 16, false},
    {"C27", C27, 16, false}, {"C28", C28, 16, false}, {"D1", D1, 5, true},     {"D2", D2, 4, true},
    {"D3", D3, 4, true},     {"D4", D4, 8, true},     {"D5", D5, 8, false},    {"D6", D6, 8, false},
    {"D7", D7, 8, true},     {"D8", D8, 8, true},
};

// Splits at CR LF; a closing CR LF ends the last entry and adds none.
std::vector<std::string> Entries(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::string Bits(const std::string& entry) {
    return entry.substr(0, entry.find(" : "));
}

std::vector<std::string> BitsOf(const char* text) {
    std::vector<std::string> out;
    for (const std::string& e : Entries(text))
        out.push_back(Bits(e));
    return out;
}

} // namespace

TEST(ChoiceLists, EveryListHasItsEntryCountAndClosingLineBreak) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.name);
        const std::string text = l.text;
        EXPECT_EQ(Entries(text).size(), l.entries);
        EXPECT_EQ(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, l.endsWithCrLf);
        EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
    }
}

TEST(ChoiceLists, EveryEntryIsBitsOfOneWidthThenSeparatorThenMeaning) {
    for (const List& l : kLists) {
        SCOPED_TRACE(l.name);
        const std::vector<std::string> entries = Entries(l.text);
        const std::size_t width = Bits(entries.front()).size();
        for (const std::string& e : entries) {
            SCOPED_TRACE(e);
            const std::size_t sep = e.find(" : ");
            ASSERT_NE(sep, std::string::npos);
            EXPECT_EQ(sep, width);
            EXPECT_EQ(e.find_first_not_of("01"), sep);
            EXPECT_GT(e.size(), sep + 3);
            EXPECT_EQ(e.find_first_of("\r\n"), std::string::npos);
        }
    }
}

TEST(ChoiceLists, ChosenEntriesAreExact) {
    struct Case {
        const char* text;
        std::size_t index;
        const char* entry;
    };
    const Case cases[] = {
        {B1, 0, "11 : 128 Words - 4 Pages"},
        {B2, 3, "11 : 2048 Words - 32 Pages"},
        {B6, 0, "11 : 512 Words - 4 Pages            "},
        {B6, 3, "00 : 4096 Words - 32 Pages          "},
        {C1, 15, "1111 : External Crystal/Ceramic Resonator (Startup time 1.8v=1K CK, 2.7v=1K CK)"},
        {C2, 3,
         "11 : Startup time BOD disabled 2.7v=18 CK+32us, 5.0v=18 CK+8us - BOD enabled 2.7v=18 CK+128us, "
         "5.0v=18 CK+32us"},
        {C6, 5, "0101 : External RC Oscillator >0.9MHz"},
        {C7, 2, "0010 : Internal RC Oscillator,Slowly Rising Power"},
        {C17, 10, "1010 : External Cryatal/Ceramic Resonator 0.9 - 3.0 MHz"},
        {C20, 2, "0010 : Calibrated Internal RC Ocillator 7.3 - 8.1 MHz"},
        {C20, 3, "0011 : PLL output divided by 4 : 16 MHz"},
        {C22, 1, "1 : Calibrated Fast RC Oscillator"},
        {D1, 4, "011 : 2.3v"},
        {D5, 7, "000 : 2.6v"},
        {D8, 0, "111 : BOD disabled"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> entries = Entries(c.text);
        ASSERT_LT(c.index, entries.size()) << c.entry;
        EXPECT_EQ(entries[c.index], c.entry);
    }
}

TEST(ChoiceLists, ListsThatSkipPatternsHoldExactlyTheGivenOnes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(BitsOf(C13), (V{"0000", "0001", "0010", "0011", "0100", "0110", "0111", "1000", "1001", "1010",
                              "1011", "1100", "1101", "1110", "1111"}));
    EXPECT_EQ(BitsOf(C14), (V{"0000", "0010", "0100", "0110", "1000", "1001", "1010", "1011", "1100", "1101",
                              "1110", "1111"}));
    EXPECT_EQ(BitsOf(C20),
              (V{"0000", "0001", "0010", "0011", "1010", "1011", "1100", "1101", "1110", "1111"}));
    EXPECT_EQ(BitsOf(C24), (V{"0000", "0001", "0010", "0011", "0100", "0110", "0111", "1000", "1001", "1010",
                              "1011", "1100", "1101", "1110", "1111"}));
}

TEST(ChoiceLists, PatternsNeedNotAscend) {
    using V = std::vector<std::string>;
    EXPECT_EQ(BitsOf(B1), (V{"11", "10", "01", "00"}));
    EXPECT_EQ(BitsOf(B2), (V{"00", "01", "10", "11"}));
    EXPECT_EQ(BitsOf(D1), (V{"111", "110", "101", "100", "011"}));
}
