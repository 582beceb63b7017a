#include "mainwindow/TestPatterns.h"

std::uint32_t RandSeed = 0;

std::uint8_t RandomTestByte() {
    RandSeed = RandSeed * 0x08088405u + 1u;
    const auto draw = static_cast<std::uint32_t>((std::uint64_t{RandSeed} * 255u) >> 32);
    return draw == 0 || draw >= 0xFF ? 0xA5 : static_cast<std::uint8_t>(draw);
}

std::uint8_t PageMarker(std::uint32_t index) {
    const auto inverted = static_cast<std::uint8_t>(~(index + 1u));
    return static_cast<std::uint8_t>((inverted & 0xDFu) | (index % 2 == 1 ? 0x80u : 0u));
}
