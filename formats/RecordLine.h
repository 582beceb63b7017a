#pragma once
// The lexing every text format shares: one line read case-insensitively as hex digits, pairs and
// values; the faults a detector reports; and the sink that writes loaded bytes into a buffer with
// the range test done once. No accessor reads outside the line.

#include "formats/ObjectFormat.h"
#include "model/MemoryImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What some editors write at the start of a UTF-8 text.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class TRecordLine {
public:
    explicit TRecordLine(std::string_view text) : Text(text) {}

    std::size_t Length() const { return Text.size(); }
    char At(std::size_t i) const { return i < Text.size() ? Text[i] : '\0'; }
    bool StartsWith(std::string_view prefix) const { return Text.starts_with(prefix); }
    // Value of the hex digit at i (either case); -1 for anything else or past the end.
    int Digit(std::size_t i) const;
    // Position of the first character from `from` on that is no hex digit; Length() when none is.
    std::size_t FirstNonHex(std::size_t from) const;
    // Every character from `from` to the end is a hex digit.
    bool AllHex(std::size_t from) const { return FirstNonHex(from) >= Length(); }
    // The pair at i and i + 1 as a byte; non-digits count as 0.
    std::uint8_t Byte(std::size_t i) const;
    // `digits` hex digits from i, high first; at most 15 digits, so the value never wraps.
    std::uint64_t Value(std::size_t i, std::size_t digits) const;
    // Sum of the digit values of `count` digits from i.
    unsigned DigitSum(std::size_t i, std::size_t count) const;
    // Sum of `count` pairs from i, modulo 256.
    std::uint8_t ByteSum(std::size_t i, std::size_t count) const;

private:
    std::string_view Text;
};

// A character as a message names it: 'G', a blank, a tab, byte 1Ah.
std::string NamedCharacter(char c);
// The detection that ends at a line; column 0 blames the line as a whole.
TDetection Breach(std::size_t line, std::size_t column, std::string what);
// For a line that does not begin with `mark`: names what stands in its place.
TDetection MarkBreach(std::size_t line, const TRecordLine& text, char mark);
// For the character at i, which is no hex digit.
TDetection DigitBreach(std::size_t line, const TRecordLine& text, std::size_t i);
// For a record whose length disagrees with its count: "the count says 16 data bytes, the line holds 2".
TDetection CountBreach(std::size_t line, std::size_t count, std::size_t held, const char* what);

// Puts loaded bytes into a buffer; an address at or beyond its size ends the load. Records whose
// checksum is wrong, and records that put other data at an address an earlier record wrote, are
// counted, not refused; the later record's byte stays.
class TImageSink {
public:
    explicit TImageSink(THexList& buffer) : Buffer(buffer), Size(buffer.Size()), Written(buffer.Size()) {}

    // The byte that the record in line index `line` puts at `address`.
    bool Put(std::size_t line, std::uint64_t address, std::uint8_t value) {
        if (address >= Size) return false;
        const auto at = static_cast<std::uint32_t>(address);
        if (Written[at] && Buffer.GetValue(at) != value) Overwrite(line, at);
        Written[at] = true;
        Buffer.SetValue(at, value);
        return true;
    }
    // `count` pairs of the line from position `from` to consecutive addresses.
    bool PutPairs(std::size_t line, const TRecordLine& text, std::size_t from, std::size_t count,
                  std::uint64_t address);

    void Checksum(std::size_t line, bool good) {
        if (good) return;
        if (BadChecksums++ == 0) FirstBadChecksum = line;
    }
    std::size_t BadChecksums = 0;
    std::size_t FirstBadChecksum = 0; // line index

    // Lines that put other data at an address already written, each counted once.
    std::size_t Overwrites = 0;
    std::size_t FirstOverwrite = 0; // line index
    std::uint32_t FirstOverwrittenAddress = 0;

private:
    void Overwrite(std::size_t line, std::uint32_t address) {
        if (Overwrites != 0 && line == LastOverwrite) return;
        if (Overwrites++ == 0) {
            FirstOverwrite = line;
            FirstOverwrittenAddress = address;
        }
        LastOverwrite = line;
    }

    THexList& Buffer;
    std::uint64_t Size;
    std::vector<bool> Written;
    std::size_t LastOverwrite = 0;
};
