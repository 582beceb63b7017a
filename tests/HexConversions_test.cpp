#include "model/HexConversions.h"

#include <gtest/gtest.h>

TEST(Hexfu, ByteToBinStr) {
    EXPECT_EQ(ByteToBinStr(0), "00000000");
    EXPECT_EQ(ByteToBinStr(255), "11111111");
    EXPECT_EQ(ByteToBinStr(130), "10000010");
}

TEST(Hexfu, BinStrToInt) {
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    for (const Case& c : {Case{"10000010", 130}, Case{"1x1", 5}, Case{"", 0}, Case{"0000000011", 3},
                          // Of a longer text only the last 32 characters count.
                          Case{"1"
                               "00000000000000000000000000000001",
                               1}}) {
        EXPECT_EQ(BinStrToInt(c.text), c.value) << c.text;
    }
}

TEST(Hexfu, PadLeft) {
    EXPECT_EQ(PadLeft("ABC", '0', 8), "00000ABC");
    EXPECT_EQ(PadLeft("123456789", '0', 8), "123456789");
    EXPECT_EQ(PadLeft("", ' ', 0), "");
}

TEST(Hexfu, HexTexts) {
    EXPECT_EQ(HexStrToInt("1e9005"), 0x1E9005u);
    EXPECT_EQ(HexStrToInt(""), 0u);
    EXPECT_EQ(HexStrToInt("12G4"), 0x1204u);
    EXPECT_EQ(HexStrToInt("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(HexStrToInt("123456789"), 0x12345678u);

    EXPECT_EQ(HexStrToByte("a5"), 0xA5);
    EXPECT_EQ(HexStrToByte("A"), 0);
    EXPECT_EQ(HexStrToByte("G1"), 0);
    EXPECT_EQ(HexStrToByte("1FFF"), 0x1F);

    EXPECT_EQ(HexStrToWord("12ab"), 0x12AB);
    EXPECT_EQ(HexStrToWord("12"), 0x1200); // left-aligned
    EXPECT_EQ(HexStrToWord("12345"), 0x1234);

    EXPECT_EQ(HexCharToNibble('F'), 15);
    EXPECT_EQ(HexCharToNibble('f'), 0); // no case folding here
    EXPECT_EQ(HexCharToNibble('9'), 9);

    EXPECT_EQ(HexPairToByte('F', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('0', 'C'), 12);
    EXPECT_EQ(HexPairToByte('A', '5'), 0xA5);
}

TEST(Hexfu, AsciiHelpers) {
    EXPECT_EQ(AsciiUpper("aTmEga\xe4"), "ATMEGA\xe4");
    EXPECT_TRUE(SameTextAscii("ATmega128", "atmega128"));
    EXPECT_FALSE(SameTextAscii("ATmega128", "ATmega12"));
    EXPECT_EQ(IntToHex(0x40, 8), "00000040");
    EXPECT_EQ(IntToHex(0xFFFFFFFF, 4), "FFFFFFFF");
}
