#include "formats/RecordWriter.h"

#include "model/HexConversions.h"

namespace {
const char HexDigits[] = "0123456789ABCDEF";
}

void TRecordWriter::PatchByte(std::size_t position, std::uint8_t value) {
    Out[position] = HexDigits[value >> 4];
    Out[position + 1] = HexDigits[value & 0xF];
}

std::string ReachProblem(const THexList& buffer, std::uint64_t reach, const char* format) {
    if (buffer.UsedSize() <= reach) return "";
    return std::string(format) + " cannot address above " +
           IntToHex(static_cast<std::uint32_t>(reach - 1), 4) + "h";
}
