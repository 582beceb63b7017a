#include "model/Checksums.h"

#include "model/HexConversions.h"

#include <algorithm>
#include <array>

namespace {

// Table of a reflected polynomial: entry i is i shifted right eight times, xored with the polynomial
// whenever the bit shifted out was 1.
template <typename T> constexpr std::array<T, 256> ReflectedTable(T polynomial) {
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T c = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? static_cast<T>((c >> 1) ^ polynomial) : static_cast<T>(c >> 1);
        table[i] = c;
    }
    return table;
}

// Most significant bit first, within 16 bits: entry i is i shl 8 shifted left eight times, xored with
// the polynomial whenever bit 15 was set before the shift.
constexpr std::array<std::uint16_t, 256> ForwardTable16(std::uint16_t polynomial) {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ polynomial)
                             : static_cast<std::uint16_t>(c << 1);
        table[i] = c;
    }
    return table;
}

constexpr auto Crc16ArcTable = ReflectedTable<std::uint16_t>(0xA001);
constexpr auto Crc16CcittTable = ForwardTable16(0x1021);
constexpr auto Crc32Table = ReflectedTable<std::uint32_t>(0xEDB88320);

std::uint16_t Rotl16(std::uint16_t s, int n) {
    return static_cast<std::uint16_t>((s << n) | (s >> (16 - n)));
}
std::uint32_t Rotl32(std::uint32_t s, int n) {
    return (s << n) | (s >> (32 - n));
}
std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | (high << 8));
}

template <auto Function> std::uint32_t Whole(std::span<const std::uint8_t> buffer, std::size_t count) {
    return Function(buffer.first(count));
}

// The byte after the region; a region that ends the buffer has none, and 0 stands in for it.
std::uint32_t Xor32Region(std::span<const std::uint8_t> buffer, std::size_t count) {
    return Xor32(buffer.first(count), count < buffer.size() ? buffer[count] : 0);
}

} // namespace

std::uint16_t Crc16Standard(std::span<const std::uint8_t> data) {
    std::uint16_t s = 0;
    for (const std::uint8_t b : data)
        s = static_cast<std::uint16_t>((s >> 8) ^ Crc16ArcTable[(s ^ b) & 0xFF]);
    return s;
}

std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> data) {
    std::uint16_t s = 0xFFFF;
    for (const std::uint8_t b : data)
        s = static_cast<std::uint16_t>((((s << 8) & 0xFF00) | b) ^ Crc16CcittTable[s >> 8]);
    return s;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data) {
    std::uint32_t s = 0xFFFFFFFF;
    for (const std::uint8_t b : data)
        s = (s >> 8) ^ Crc32Table[(s ^ b) & 0xFF];
    return ~s;
}

std::uint16_t Xor16(std::span<const std::uint8_t> data) {
    std::uint16_t s = 0;
    for (const std::uint8_t b : data)
        s = Rotl16(s, 5) ^ b;
    return s;
}

std::uint32_t Xor32(std::span<const std::uint8_t> data, std::uint8_t following) {
    const std::size_t n = data.size();
    std::uint32_t s = 0;
    std::size_t p = 0;
    if (n % 2 == 1) {
        s ^= Word(data[0], n > 1 ? data[1] : following);
        p = 1;
    }
    for (std::size_t i = 0; i < n / 2; ++i, p += 2)
        s = Rotl32(s, 5) ^ Word(data[p], data[p + 1]);
    return s;
}

const TChecksumAlgorithm ChecksumAlgorithms[5] = {
    {"CRC-16 Standard", 2, &Whole<Crc16Standard>},
    {"CRC-16 CCITT", 2, &Whole<Crc16Ccitt>},
    {"CRC-32", 4, &Whole<Crc32>},
    {"XOR-16", 2, &Whole<Xor16>},
    {"XOR-32", 4, &Xor32Region},
};

const TChecksumAlgorithm* FindChecksum(std::string_view name) {
    for (const TChecksumAlgorithm& algorithm : ChecksumAlgorithms)
        if (SameTextAscii(algorithm.Name, name)) return &algorithm;
    return nullptr;
}

std::vector<std::uint8_t> ChecksumDigest(const TChecksumAlgorithm& algorithm,
                                         std::span<const std::uint8_t> buffer, std::size_t count) {
    std::uint32_t value = algorithm.Compute(buffer, std::min(count, buffer.size()));
    std::vector<std::uint8_t> digest(algorithm.DigestSize);
    for (std::uint8_t& byte : digest) {
        byte = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    return digest;
}

std::string DigestText(const std::vector<std::uint8_t>& digest) {
    std::string text;
    for (auto byte = digest.rbegin(); byte != digest.rend(); ++byte)
        text += IntToHex(*byte, 2);
    return text;
}
