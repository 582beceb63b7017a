#include "dialogs/SerialBytes.h"

std::vector<std::uint8_t> SerialBytes(std::uint32_t, int width) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width), 0);
}

bool SerialFits(std::uint32_t size, std::uint32_t location, int width) {
    return location < size && size - location >= static_cast<std::uint32_t>(width);
}
