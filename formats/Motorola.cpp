#include "formats/Motorola.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

#include <algorithm>

namespace {
constexpr std::size_t CountAt = 2, AddressAt = 4;

bool IsDataRecord(char kind) {
    return kind >= '1' && kind <= '3';
}
bool IsEndRecord(char kind) {
    return kind >= '7' && kind <= '9';
}
// Address bytes of a data record S1, S2, S3.
std::size_t AddressBytes(char kind) {
    return static_cast<std::size_t>(kind - '0') + 1;
}
} // namespace

int TMotorola::Detect(const TLines& lines) {
    int result = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        const char kind = line.At(1);
        if (line.Length() < 10 || line.At(0) != 'S' || kind < '0' || kind > '9') return 0;
        const std::size_t rest = line.Length() - 2;
        if (rest % 2 != 0 || !line.AllHex(2)) return 0;
        const std::size_t count = line.Byte(CountAt);
        if (rest / 2 - 1 != count) return 0;
        // A data record must hold its whole address and the checksum.
        if (IsDataRecord(kind) && count < AddressBytes(kind) + 1) return 0;
        switch (kind) {
        case '0':
        case '1':
            result = std::max(result, 4);
            break;
        case '2':
            result = std::max(result, 5);
            break;
        case '3':
            result = 6;
            break;
        case '7':
            return 6;
        case '8':
            return std::max(result, 5);
        case '9':
            return std::max(result, 4);
        default:
            break;
        }
    }
    return result;
}

TLoadResult TMotorola::Load(const TLines& lines, THexList& buffer, int) {
    TImageSink sink(buffer);
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        const char kind = line.At(1);
        if (IsEndRecord(kind)) return lr_loaded;
        if (!IsDataRecord(kind)) continue;
        const std::size_t addressBytes = AddressBytes(kind);
        const std::size_t count = line.Byte(CountAt);
        const std::uint64_t address = line.Value(AddressAt, 2 * addressBytes);
        if (!sink.PutPairs(line, AddressAt + 2 * addressBytes, count - addressBytes - 1, address))
            return lr_out_of_range;
    }
    return lr_loaded;
}

bool TMotorola::Save(const THexList& buffer, int, std::string& text) {
    if (buffer.UsedSize() > 0x1000000) return false;
    TRecordWriter out(text);
    ForEachDataLine(buffer, [&](const TDataLine& line) {
        const bool wide = line.Start > 0xFFFF;
        out.ResetSums();
        out.Text(wide ? "S2" : "S1");
        out.Hex(line.Count + (wide ? 4 : 3), 2);
        out.Hex(line.Start, wide ? 6 : 4);
        for (std::uint32_t k = 0; k < line.Count; ++k)
            out.Hex(buffer.GetValue(line.Start + k), 2);
        out.Hex(~out.ByteSum & 0xFF, 2);
        out.EndLine();
    });
    out.Text("S9030000FC");
    out.EndLine();
    return true;
}
