#include "formats/RecordLine.h"

namespace {

struct TDigitTable {
    signed char Value[256];
    constexpr TDigitTable() : Value{} {
        for (int c = 0; c < 256; ++c)
            Value[c] = -1;
        for (int d = 0; d < 10; ++d)
            Value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            Value['A' + d] = static_cast<signed char>(10 + d);
            Value['a' + d] = static_cast<signed char>(10 + d);
        }
    }
};
constexpr TDigitTable Digits;

} // namespace

int TRecordLine::Digit(std::size_t i) const {
    if (i >= Text.size()) return -1;
    return Digits.Value[static_cast<unsigned char>(Text[i])];
}

bool TRecordLine::AllHex(std::size_t from) const {
    for (std::size_t i = from; i < Text.size(); ++i)
        if (Digit(i) < 0) return false;
    return true;
}

std::uint8_t TRecordLine::Byte(std::size_t i) const {
    const int high = Digit(i);
    const int low = Digit(i + 1);
    return static_cast<std::uint8_t>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
}

std::uint64_t TRecordLine::Value(std::size_t i, std::size_t digits) const {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < digits && k < 15; ++k) {
        const int d = Digit(i + k);
        value = (value << 4) | static_cast<std::uint64_t>(d < 0 ? 0 : d);
    }
    return value;
}

unsigned TRecordLine::DigitSum(std::size_t i, std::size_t count) const {
    unsigned sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int d = Digit(i + k);
        if (d > 0) sum += static_cast<unsigned>(d);
    }
    return sum;
}

bool TImageSink::PutPairs(const TRecordLine& line, std::size_t from, std::size_t count,
                          std::uint64_t address) {
    for (std::size_t k = 0; k < count; ++k)
        if (!Put(address + k, line.Byte(from + 2 * k))) return false;
    return true;
}
