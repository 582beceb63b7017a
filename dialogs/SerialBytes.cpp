#include "dialogs/SerialBytes.h"

#include "model/HexConversions.h"

#include <string>

std::vector<std::uint8_t> SerialBytes(std::uint32_t serial, int width) {
    const std::string text = IntToHex(serial, 2 * width);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width; ++i)
        bytes.push_back(HexStrToByte(std::string_view(text).substr(static_cast<std::size_t>(2 * i), 2)));
    return bytes;
}

bool SerialFits(std::uint32_t size, std::uint32_t location, int width) {
    return location < size && size - location >= static_cast<std::uint32_t>(width);
}
