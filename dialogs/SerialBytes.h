#pragma once
// The bytes of a serial number as the serial-number form writes them: the leading 2n digits of the
// number in upper-case hexadecimal, padded with leading zeros to at least 2n digits.

#include <cstdint>
#include <vector>

// Width of a serial: 2, 3 or 4 bytes for the size items 0, 1 and 2.
constexpr int SerialWidth(int sizeItem) {
    return sizeItem + 2;
}

// Most significant byte first. A number that needs more than `width` bytes loses its trailing digits
// (12345h in two bytes gives 12h, 34h).
std::vector<std::uint8_t> SerialBytes(std::uint32_t serial, int width);

// Whether `width` bytes from `location` lie inside a buffer of `size` bytes.
bool SerialFits(std::uint32_t size, std::uint32_t location, int width);
