#include "formats/RecordWriter.h"

namespace {
const char HexDigits[] = "0123456789ABCDEF";
}

void TRecordWriter::Hex(std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        const unsigned d = (value >> shift) & 0xF;
        Out.push_back(HexDigits[d]);
        DigitSum += d;
    }
    for (int shift = 8 * ((digits + 1) / 2 - 1); shift >= 0; shift -= 8) ByteSum += (value >> shift) & 0xFF;
}

void TRecordWriter::PatchByte(std::size_t position, std::uint8_t value) {
    Out[position] = HexDigits[value >> 4];
    Out[position + 1] = HexDigits[value & 0xF];
}
