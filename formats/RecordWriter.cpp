#include "formats/RecordWriter.h"

namespace {
const char HexDigits[] = "0123456789ABCDEF";
}

void TRecordWriter::PatchByte(std::size_t position, std::uint8_t value) {
    Out[position] = HexDigits[value >> 4];
    Out[position + 1] = HexDigits[value & 0xF];
}
