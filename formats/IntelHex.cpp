#include "formats/IntelHex.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

#include <algorithm>

namespace {
// Positions in the line: count at 1, offset at 3, type at 7, data from 9.
constexpr std::size_t CountAt = 1, OffsetAt = 3, TypeAt = 7, DataAt = 9;
} // namespace

int TIntelHex::Detect(const TLines& lines) {
    int result = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        if (line.Length() < 11 || line.At(0) != ':') return 0;
        const std::size_t rest = line.Length() - 1;
        if (rest % 2 != 0 || !line.AllHex(1)) return 0;
        const unsigned count = line.Byte(CountAt);
        if (rest / 2 - 5 != count) return 0;
        switch (line.Byte(TypeAt)) {
        case 0x00:
            result = std::max(result, 1);
            break;
        case 0x01:
            return std::max(result, 1);
        case 0x02:
            // The segment is read from the first two data bytes.
            if (count < 2) return 0;
            result = std::max(result, 2);
            break;
        case 0x04:
            if (count < 2) return 0;
            result = 3;
            break;
        case 0x03:
        case 0x05:
            result = 3;
            break;
        default:
            return 0;
        }
    }
    return result;
}

TLoadResult TIntelHex::Load(const TLines& lines, THexList& buffer, int) {
    TImageSink sink(buffer);
    std::uint64_t upper = 0;
    std::uint64_t segment = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        const unsigned count = line.Byte(CountAt);
        const std::uint64_t offset = line.Value(OffsetAt, 4);
        switch (line.Byte(TypeAt)) {
        case 0x00:
            if (!sink.PutPairs(line, DataAt, count, upper * 65536 + segment * 16 + offset))
                return lr_out_of_range;
            break;
        case 0x01:
            return lr_loaded;
        case 0x02:
            segment = line.Value(DataAt, 4);
            break;
        case 0x04:
            upper = line.Value(DataAt, 4);
            break;
        default:
            break;
        }
    }
    return lr_loaded;
}

namespace {
void DataRecord(TRecordWriter& out, const THexList& buffer, const TDataLine& line) {
    out.ResetSums();
    out.Text(":");
    out.Hex(line.Count, 2);
    out.Hex(line.Start & 0xFFFF, 4);
    out.Hex(0x00, 2);
    for (std::uint32_t k = 0; k < line.Count; ++k)
        out.Hex(buffer.GetValue(line.Start + k), 2);
    out.Hex((0x100 - (out.ByteSum & 0xFF)) & 0xFF, 2);
    out.EndLine();
}

void UpperAddressRecord(TRecordWriter& out, std::uint32_t upper) {
    out.ResetSums();
    out.Text(":02000004");
    out.Hex(upper, 4);
    out.Hex((0x100 - ((out.ByteSum + 2 + 4) & 0xFF)) & 0xFF, 2);
    out.EndLine();
}
} // namespace

bool TIntelHex::Save(const THexList& buffer, int, std::string& text) {
    TRecordWriter out(text);
    std::uint32_t upper = 0;
    if (buffer.LastUsedAddress() > 0xFFFF) UpperAddressRecord(out, 0);
    // Every upper address up to the one a line needs is written, also across gaps.
    ForEachDataLine(buffer, [&](const TDataLine& line) {
        while ((line.Start >> 16) > upper)
            UpperAddressRecord(out, ++upper);
        DataRecord(out, buffer, line);
    });
    out.Text(":00000001FF");
    out.EndLine();
    return true;
}
