#include "model/Checksums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The display text of the named algorithm over the whole of `data`.
std::string Text(const char* name, const std::vector<std::uint8_t>& data) {
    const TChecksumAlgorithm* algorithm = FindChecksum(name);
    EXPECT_NE(algorithm, nullptr) << name;
    return algorithm ? DigestText(ChecksumDigest(*algorithm, data, data.size())) : "<none>";
}

// Bit-at-a-time forms straight from the polynomials, independent of the tables.
std::uint16_t BitwiseCrc16Arc(const std::vector<std::uint8_t>& data) {
    std::uint16_t s = 0;
    for (const std::uint8_t b : data) {
        s ^= b;
        for (int i = 0; i < 8; ++i)
            s = (s & 1) ? static_cast<std::uint16_t>((s >> 1) ^ 0xA001) : static_cast<std::uint16_t>(s >> 1);
    }
    return s;
}

// The register shifts the byte in from below, one bit at a time, the top bit feeding back.
std::uint16_t BitwiseCrc16Ccitt(const std::vector<std::uint8_t>& data) {
    std::uint16_t s = 0xFFFF;
    for (const std::uint8_t b : data) {
        for (int i = 7; i >= 0; --i) {
            const bool top = (s & 0x8000) != 0;
            s = static_cast<std::uint16_t>((s << 1) | ((b >> i) & 1));
            if (top) s ^= 0x1021;
        }
    }
    return s;
}

std::uint32_t BitwiseCrc32(const std::vector<std::uint8_t>& data) {
    std::uint32_t s = 0xFFFFFFFF;
    for (const std::uint8_t b : data) {
        s ^= b;
        for (int i = 0; i < 8; ++i)
            s = (s & 1) ? (s >> 1) ^ 0xEDB88320 : s >> 1;
    }
    return ~s;
}

} // namespace

TEST(Checksums, KnownValuesOfEachAlgorithm) {
    struct Case {
        const char* name;
        const char* check;  // "123456789"
        const char* empty;  // no bytes
        const char* letter; // "A"
        const char* ones;   // sixteen FFh
    };
    const Case cases[] = {
        {"CRC-16 Standard", "BB3D", "0000", "30C0", "7040"},
        {"CRC-16 CCITT", "A69D", "FFFF", "E1B1", "FFBE"},
        {"CRC-32", "CBF43926", "00000000", "D3D99E8B", "3FB3C61A"},
        {"XOR-16", "40EE", "0000", "0041", "0000"},
        {"XOR-32", "3A5B0FFB", "00000000", "00000041", "BDE8BDE8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.name, Bytes("123456789")), c.check);
        EXPECT_EQ(Text(c.name, {}), c.empty);
        EXPECT_EQ(Text(c.name, Bytes("A")), c.letter);
        EXPECT_EQ(Text(c.name, std::vector<std::uint8_t>(16, 0xFF)), c.ones);
    }
}

TEST(Checksums, CrcTablesAgreeWithTheBitwiseFormsOverEveryByteValue) {
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 256; ++i)
        data.push_back(static_cast<std::uint8_t>(i));
    for (int i = 0; i < 256; ++i)
        data.push_back(static_cast<std::uint8_t>(i * 167 + 13));
    for (std::size_t length : {std::size_t{1}, std::size_t{255}, data.size()}) {
        const std::vector<std::uint8_t> part(data.begin(), data.begin() + static_cast<long>(length));
        EXPECT_EQ(Crc16Standard(part), BitwiseCrc16Arc(part)) << length;
        EXPECT_EQ(Crc16Ccitt(part), BitwiseCrc16Ccitt(part)) << length;
        EXPECT_EQ(Crc32(part), BitwiseCrc32(part)) << length;
    }
}

TEST(Checksums, Xor16RotatesThenFoldsEachByteIntoTheLowByte) {
    // 0061h rotated by 5 is 0C20h; xor 62h.
    EXPECT_EQ(Xor16(Bytes("ab")), 0x0C42);
    // Eight FFh: the rotations bring the set bits back round every sixteen places.
    EXPECT_EQ(Xor16(std::vector<std::uint8_t>(8, 0xFF)), 0x5555);
}

TEST(Checksums, Xor32TakesWordsAndAnOddCountUsesTheSecondByteTwice) {
    EXPECT_EQ(Xor32(Bytes("ab"), 0), 0x00006261u);
    // 6261h unrotated, then rotated by 5 (000C4C20h) and xored with the word of 'b' and 'c' (6362h).
    EXPECT_EQ(Xor32(Bytes("abc"), 0), 0x000C2F42u);
    EXPECT_EQ(Xor32(Bytes("A"), 0x7E), 0x00007E41u);
    EXPECT_EQ(Xor32({}, 0x7E), 0u);
}

TEST(Checksums, Xor32OfOneByteReadsTheBufferPastTheRegionButNeverPastItsEnd) {
    const TChecksumAlgorithm& xor32 = *FindChecksum("XOR-32");
    const std::vector<std::uint8_t> buffer = {0x41, 0xFF, 0x12};
    EXPECT_EQ(DigestText(ChecksumDigest(xor32, buffer, 1)), "0000FF41");
    const std::vector<std::uint8_t> single = {0x41};
    EXPECT_EQ(DigestText(ChecksumDigest(xor32, single, 1)), "00000041");
}

TEST(Checksums, RegistryFindsTheFiveByNameIgnoringCase) {
    const char* names[] = {"CRC-16 Standard", "CRC-16 CCITT", "CRC-32", "XOR-16", "XOR-32"};
    const std::size_t sizes[] = {2, 2, 4, 2, 4};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(ChecksumAlgorithms[i].Name, names[i]);
        EXPECT_EQ(ChecksumAlgorithms[i].DigestSize, sizes[i]);
        EXPECT_EQ(FindChecksum(names[i]), &ChecksumAlgorithms[i]);
    }
    EXPECT_EQ(FindChecksum("crc-16 standard"), &ChecksumAlgorithms[0]);
    EXPECT_EQ(FindChecksum("xOr-32"), &ChecksumAlgorithms[4]);
    for (const char* other : {"", "CRC-16", "CRC-32 ", "MD5"})
        EXPECT_EQ(FindChecksum(other), nullptr) << other;
}

TEST(Checksums, DigestIsLeastSignificantFirstOverTheLeadingBytes) {
    const std::vector<std::uint8_t> data = Bytes("123456789ab");
    EXPECT_EQ(ChecksumDigest(*FindChecksum("CRC-32"), data, 9),
              (std::vector<std::uint8_t>{0x26, 0x39, 0xF4, 0xCB}));
    EXPECT_EQ(ChecksumDigest(*FindChecksum("CRC-16 Standard"), data, 9),
              (std::vector<std::uint8_t>{0x3D, 0xBB}));
    // A count beyond the buffer covers the buffer.
    EXPECT_EQ(DigestText(ChecksumDigest(*FindChecksum("CRC-32"), data, 100)),
              DigestText(ChecksumDigest(*FindChecksum("CRC-32"), data, data.size())));
    EXPECT_EQ(DigestText({0x0A, 0xB0, 0x00}), "00B00A");
    EXPECT_EQ(DigestText({}), "");
}
