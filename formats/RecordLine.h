#pragma once
// The lexing every text format shares: one line read case-insensitively as hex digits, pairs and
// values, and the sink that writes loaded bytes into a buffer with the range test done once.
// No accessor reads outside the line.

#include "model/HexList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class TRecordLine {
public:
    explicit TRecordLine(std::string_view text) : Text(text) {}

    std::size_t Length() const { return Text.size(); }
    char At(std::size_t i) const { return i < Text.size() ? Text[i] : '\0'; }
    // Value of the hex digit at i (either case); -1 for anything else or past the end.
    int Digit(std::size_t i) const;
    // Every character from `from` to the end is a hex digit.
    bool AllHex(std::size_t from) const;
    // The pair at i and i + 1 as a byte; non-digits count as 0.
    std::uint8_t Byte(std::size_t i) const;
    // `digits` hex digits from i, high first; at most 15 digits, so the value never wraps.
    std::uint64_t Value(std::size_t i, std::size_t digits) const;
    // Sum of the digit values of `count` digits from i.
    unsigned DigitSum(std::size_t i, std::size_t count) const;

private:
    std::string_view Text;
};

// Puts loaded bytes into a buffer; an address at or beyond its size ends the load.
class TImageSink {
public:
    explicit TImageSink(THexList& buffer) : Buffer(buffer), Size(buffer.Size()) {}

    bool Put(std::uint64_t address, std::uint8_t value) {
        if (address >= Size) return false;
        Buffer.SetValue(static_cast<std::uint32_t>(address), value);
        return true;
    }
    // `count` pairs of the line from position `from` to consecutive addresses.
    bool PutPairs(const TRecordLine& line, std::size_t from, std::size_t count, std::uint64_t address);

private:
    THexList& Buffer;
    std::uint64_t Size;
};
