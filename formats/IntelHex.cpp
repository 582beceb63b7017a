#include "formats/IntelHex.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"
#include "model/HexConversions.h"

#include <algorithm>

namespace {
// Positions in the line: count at 1, offset at 3, type at 7, data from 9.
constexpr std::size_t CountAt = 1, OffsetAt = 3, TypeAt = 7, DataAt = 9;
// Mark, count, offset, type and checksum.
constexpr std::size_t MinLength = 11;
} // namespace

TDetection TIntelHex::Detect(const TLines& lines) {
    int result = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (line.At(0) != ':') return MarkBreach(n, line, ':');
        if (const std::size_t bad = line.FirstNonHex(1); bad < line.Length())
            return DigitBreach(n, line, bad);
        if (line.Length() < MinLength)
            return Breach(n, 0,
                          "a record has at least 11 characters, this one " + std::to_string(line.Length()));
        const std::size_t rest = line.Length() - 1;
        if (rest % 2 != 0) return Breach(n, 0, "an odd number of digits after the ':'");
        const unsigned count = line.Byte(CountAt);
        if (rest / 2 - 5 != count) return CountBreach(n, count, rest / 2 - 5, "data bytes");
        const std::uint8_t type = line.Byte(TypeAt);
        switch (type) {
        case 0x00:
            result = std::max(result, 1);
            break;
        case 0x01:
            return Detected(std::max(result, 1));
        case 0x02:
        case 0x04:
            // A segment or an upper address is one 16-bit value.
            if (count != 2)
                return Breach(n, 0,
                              "a record of type " + IntToHex(type, 2) + " holds 2 data bytes, this one " +
                                  std::to_string(count));
            result = type == 0x02 ? std::max(result, 2) : 3;
            break;
        case 0x03:
        case 0x05:
            result = 3;
            break;
        default:
            return Breach(n, TypeAt + 1, "record type " + IntToHex(type, 2) + " is unknown");
        }
    }
    return Detected(result);
}

bool TIntelHex::Resembles(std::string_view line) {
    return line.starts_with(':');
}

TLoadResult TIntelHex::Load(const TLines& lines, TImageSink& sink, int) {
    std::uint64_t upper = 0;
    std::uint64_t segment = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        const unsigned count = line.Byte(CountAt);
        // Count, offset, type, data and checksum add up to 0.
        sink.Checksum(n, line.ByteSum(CountAt, count + 5) == 0);
        const std::uint64_t offset = line.Value(OffsetAt, 4);
        switch (line.Byte(TypeAt)) {
        case 0x00:
            if (!sink.PutPairs(n, line, DataAt, count, upper * 65536 + segment * 16 + offset))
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

std::string TIntelHex::Save(const THexList& buffer, int, std::string& text) {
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
    return "";
}
