#include "dialogs/QtPath.h"

#include <gtest/gtest.h>

#include <string>

// Well-formed UTF-8 shows as its characters; every byte of a malformed sequence (a lone Latin-1
// letter, a cut sequence, an overlong form, an encoded surrogate), and of a byte-order mark, which
// decoding drops, shows as its Latin-1 character, so nothing is hidden and nothing shows as another
// character.
TEST(QtPath, ShownTextDecodesWhatIsUtf8AndShowsEveryOtherByteAsLatin1) {
    const struct {
        std::string Bytes;
        QString Shown;
    } cases[] = {
        {"plain.hex", "plain.hex"},
        {"\xD0\xBF\xD1\x80\xD0\xBE.hex", QString::fromUtf8("\u043f\u0440\u043e.hex")},
        {"\xE5\x9B\xBA \xF0\x9F\x98\x80", QString::fromUtf8("\u56fa \U0001F600")},
        {"fw-\xE9t\xE9.hex", QString::fromUtf8("fw-\u00e9t\u00e9.hex")},
        {"cut\xD0", QString::fromUtf8("cut\u00d0")},
        {"\xC0\xAF", QString::fromUtf8("\u00c0\u00af")},
        {"\xED\xA0\x80", QString::fromUtf8("\u00ed\u00a0\u0080")},
        {"\xD0\xBF\xBF", QString::fromUtf8("\u043f\u00bf")},
        {"\xEF\xBB\xBF.hex", QString::fromUtf8("\u00ef\u00bb\u00bf.hex")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.Bytes), c.Shown) << c.Bytes;
}

TEST(QtPath, ShownCutKeepsWholeCharacters) {
    const std::string text = "ab\xD0\xBF\xF0\x9F\x98\x80yz"; // a, b, one 2-byte, one 4-byte (2 QChars), y, z
    EXPECT_EQ(ShownCut(text, 2, 2, "..."), "ab...yz");
    EXPECT_EQ(ShownCut(text, 3, 3, "..."), "ab\xD0\xBF...yz");
    EXPECT_EQ(ShownCut(text, 4, 4, "..."), "ab\xD0\xBF...\xF0\x9F\x98\x80yz");
    EXPECT_EQ(ShownCut(text, 0, 0, "..."), "...");
}

TEST(QtPath, NamesTheEncodingHoldsComeBackAsTheirBytes) {
    for (const std::string bytes : {"/tmp/\xD0\xBF\xD1\x80.hex", "/a b/\xE5\x9B\xBA", "x"})
        EXPECT_EQ(PathFromQ(PathToQ(bytes)), bytes);
    EXPECT_EQ(PathFromQ(PathToQ("fw-\xE9.hex")), std::nullopt);
    EXPECT_EQ(PathFromQ(QString("a") + QChar(0xDC00)), std::nullopt);
}
