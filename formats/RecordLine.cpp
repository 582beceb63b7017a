#include "formats/RecordLine.h"

#include "model/HexConversions.h"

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

std::string NamedCharacter(char c) {
    if (c == ' ') return "a blank";
    if (c == '\t') return "a tab";
    if (c > ' ' && c < 0x7F) return std::string("'") + c + "'";
    return "byte " + IntToHex(static_cast<unsigned char>(c), 2) + "h";
}

int TRecordLine::Digit(std::size_t i) const {
    if (i >= Text.size()) return -1;
    return Digits.Value[static_cast<unsigned char>(Text[i])];
}

std::size_t TRecordLine::FirstNonHex(std::size_t from) const {
    for (std::size_t i = from; i < Text.size(); ++i)
        if (Digits.Value[static_cast<unsigned char>(Text[i])] < 0) return i;
    return Text.size();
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

std::uint8_t TRecordLine::ByteSum(std::size_t i, std::size_t count) const {
    unsigned sum = 0;
    for (std::size_t k = 0; k < count; ++k)
        sum += Byte(i + 2 * k);
    return static_cast<std::uint8_t>(sum);
}

TDetection Breach(std::size_t line, std::size_t column, std::string what) {
    return TDetection{0, line, column, std::move(what)};
}

TDetection MarkBreach(std::size_t line, const TRecordLine& text, char mark) {
    const std::string wanted{'\'', mark, '\''};
    std::size_t i = 0;
    while (IsBlank(text.At(i)))
        ++i;
    if (i == text.Length()) return Breach(line, 0, "a line of blanks, where a record begins with " + wanted);
    if (i > 0) return Breach(line, 1, "blanks before the " + wanted + " that begins a record");
    if (text.StartsWith(ByteOrderMark))
        return Breach(line, 1, "a UTF-8 byte-order mark before the " + wanted + " that begins a record");
    return Breach(line, 1, NamedCharacter(text.At(0)) + " where a record begins with " + wanted);
}

TDetection DigitBreach(std::size_t line, const TRecordLine& text, std::size_t i) {
    return Breach(line, i + 1, NamedCharacter(text.At(i)) + " is not a hex digit");
}

TDetection CountBreach(std::size_t line, std::size_t count, std::size_t held, const char* what) {
    return Breach(line, 0,
                  "the count says " + std::to_string(count) + " " + what + ", the line holds " +
                      std::to_string(held));
}

bool TImageSink::PutPairs(std::size_t line, const TRecordLine& text, std::size_t from, std::size_t count,
                          std::uint64_t address) {
    for (std::size_t k = 0; k < count; ++k)
        if (!Put(line, address + k, text.Byte(from + 2 * k))) return false;
    return true;
}
