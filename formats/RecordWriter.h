#pragma once
// The writing every text format shares: upper-case hex fields with running byte and digit sums for
// the checksums, CR LF line ends, and the walk over the buffer in 16-byte lines.

#include "model/MemoryImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TRecordWriter {
public:
    explicit TRecordWriter(std::string& out) : Out(out) {}

    void Text(std::string_view text) { Out.append(text); }
    // `digits` (1 to 8) upper-case hex digits of value, high first; each pair adds one byte to ByteSum.
    void Hex(std::uint32_t value, int digits) {
        char text[8];
        std::uint32_t rest = value;
        for (int k = digits - 1; k >= 0; --k) {
            const unsigned d = rest & 0xF;
            text[k] = "0123456789ABCDEF"[d];
            DigitSum += d;
            rest >>= 4;
        }
        Out.append(text, static_cast<std::size_t>(digits));
        for (int k = 0; k < digits; k += 2, value >>= 8)
            ByteSum += value & 0xFF;
    }
    void EndLine() { Out.append("\r\n"); }

    // Sums since the last ResetSums: of the bytes written and of the values of the digits written.
    void ResetSums() { ByteSum = DigitSum = 0; }
    unsigned ByteSum = 0;
    unsigned DigitSum = 0;

    std::size_t Position() const { return Out.size(); }
    // Overwrites two digits at a position written before, without touching the sums.
    void PatchByte(std::size_t position, std::uint8_t value);

private:
    std::string& Out;
};

// Why a format whose address fields reach up to `reach` - 1 cannot hold the buffer's image
// ("Tektronix cannot address above FFFFh"); empty when it can.
std::string ReachProblem(const THexList& buffer, std::uint64_t reach, const char* format);

// One 16-byte line of the buffer that holds data: from its first address up to its last non-FFh byte.
struct TDataLine {
    std::uint32_t Start;
    std::uint32_t Count;
};

// Calls f(TDataLine) for every line up to the last used address that is not all FFh, in address order.
template <typename F> void ForEachDataLine(const THexList& buffer, F f) {
    const std::int64_t last = buffer.LastUsedAddress();
    for (std::int64_t start = 0; start <= last; start += 16) {
        const auto first = static_cast<std::uint32_t>(start);
        const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::int64_t>(start + 16, last + 1));
        std::uint32_t count = 0;
        for (std::uint32_t a = first; a < end; ++a)
            if (buffer.GetValue(a) != 0xFF) count = a - first + 1;
        if (count != 0) f(TDataLine{first, count});
    }
}
