#pragma once
// The five checksums the checksum dialog offers, as plain functions over a byte region, and the
// registry that picks one by its name and gives its digest and display text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// CRC-16/ARC: reflected polynomial A001h, initial 0, no final xor.
std::uint16_t Crc16Standard(std::span<const std::uint8_t> data);
// Polynomial 1021h, most significant bit first, initial FFFFh; each byte enters below the register,
// without augmentation and without final xor.
std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> data);
// CRC-32/ISO-HDLC: reflected polynomial EDB88320h, initial FFFFFFFFh, complemented at the end.
std::uint32_t Crc32(std::span<const std::uint8_t> data);
// Per byte: rotate left by 5 within 16 bits, then xor the byte into the low byte.
std::uint16_t Xor16(std::span<const std::uint8_t> data);
// Per 16-bit word (low byte first): rotate left by 5 within 32 bits, then xor the word into the low
// half. An odd count first xors the word of the first two bytes unrotated and moves on one byte only,
// so a one-byte region takes the byte after it, `following`, as its word's high byte.
std::uint32_t Xor32(std::span<const std::uint8_t> data, std::uint8_t following);

struct TChecksumAlgorithm {
    const char* Name;
    std::size_t DigestSize; // bytes: 2 or 4
    // The value over the first `count` bytes of `buffer`.
    std::uint32_t (*Compute)(std::span<const std::uint8_t> buffer, std::size_t count);
};

// In the order the dialog lists them.
extern const TChecksumAlgorithm ChecksumAlgorithms[5];

// The algorithm registered under `name`, ASCII case ignored; nullptr when there is none.
const TChecksumAlgorithm* FindChecksum(std::string_view name);
// DigestSize bytes over the first `count` bytes of `buffer` (at most its size), least significant
// byte first.
std::vector<std::uint8_t> ChecksumDigest(const TChecksumAlgorithm& algorithm,
                                         std::span<const std::uint8_t> buffer, std::size_t count);
// The digest bytes from the last to the first, each as two upper-case hex digits.
std::string DigestText(const std::vector<std::uint8_t>& digest);
