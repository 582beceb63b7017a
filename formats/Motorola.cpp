#include "formats/Motorola.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

#include <algorithm>

namespace {
constexpr std::size_t CountAt = 2, AddressAt = 4;
// Mark, type, count, the shortest address and checksum.
constexpr std::size_t MinLength = 10;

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

TDetection TMotorola::Detect(const TLines& lines) {
    int result = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (line.At(0) != 'S') return MarkBreach(n, line, 'S');
        const char kind = line.At(1);
        if (kind < '0' || kind > '9')
            return Breach(n, 2, NamedCharacter(kind) + " is not a record type digit");
        if (const std::size_t bad = line.FirstNonHex(2); bad < line.Length())
            return DigitBreach(n, line, bad);
        if (line.Length() < MinLength)
            return Breach(
                n, 0, "an S-record has at least 10 characters, this one " + std::to_string(line.Length()));
        const std::size_t rest = line.Length() - 2;
        if (rest % 2 != 0) return Breach(n, 0, "an odd number of digits after the record type");
        const std::size_t count = line.Byte(CountAt);
        if (rest / 2 - 1 != count) return CountBreach(n, count, rest / 2 - 1, "bytes after it");
        // A data record must hold its whole address and the checksum.
        if (IsDataRecord(kind) && count < AddressBytes(kind) + 1)
            return Breach(n, 0,
                          "the count " + std::to_string(count) +
                              " leaves no room for the address and checksum of an S" + kind + " record");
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
            return Detected(6);
        case '8':
            return Detected(std::max(result, 5));
        case '9':
            return Detected(std::max(result, 4));
        default:
            break;
        }
    }
    return Detected(result);
}

bool TMotorola::Resembles(std::string_view line) {
    return line.size() > 1 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9';
}

TLoadResult TMotorola::Load(const TLines& lines, TImageSink& sink, int) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        const char kind = line.At(1);
        const std::size_t count = line.Byte(CountAt);
        // Count, address, data and checksum add up to FFh.
        sink.Checksum(n, line.ByteSum(CountAt, count + 1) == 0xFF);
        if (IsEndRecord(kind)) return lr_loaded;
        if (!IsDataRecord(kind)) continue;
        const std::size_t addressBytes = AddressBytes(kind);
        const std::uint64_t address = line.Value(AddressAt, 2 * addressBytes);
        if (!sink.PutPairs(n, line, AddressAt + 2 * addressBytes, count - addressBytes - 1, address))
            return lr_out_of_range;
    }
    return lr_loaded;
}

std::string TMotorola::Save(const THexList& buffer, int, std::string& text) {
    if (std::string problem = ReachProblem(buffer, 0x1000000, "Motorola S-records"); !problem.empty())
        return problem;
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
    return "";
}
