#include "formats/Tektronix.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"
#include "model/HexConversions.h"

namespace {
constexpr std::size_t AddressAt = 1, CountAt = 5, HeaderSumAt = 7, DataAt = 9;
// The termination record: mark, address, count and header checksum.
constexpr std::size_t MinLength = 9;
} // namespace

TDetection TTektronix::Detect(const TLines& lines) {
    int result = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (line.At(0) != '/') return MarkBreach(n, line, '/');
        if (const std::size_t bad = line.FirstNonHex(1); bad < line.Length())
            return DigitBreach(n, line, bad);
        if (line.Length() < MinLength)
            return Breach(n, 0,
                          "a record has at least 9 characters, this one " + std::to_string(line.Length()));
        const std::size_t rest = line.Length() - 1;
        if (rest % 2 != 0) return Breach(n, 0, "an odd number of digits after the '/'");
        const unsigned headerSum = line.DigitSum(AddressAt, 6) & 0xFF;
        if (headerSum != line.Byte(HeaderSumAt))
            return Breach(n, HeaderSumAt + 1,
                          "the header checksum is " + IntToHex(line.Byte(HeaderSumAt), 2) +
                              ", the address and count digits add up to " + IntToHex(headerSum, 2));
        const std::size_t count = line.Byte(CountAt);
        if (count == 0 && rest == 8) return Detected(8);
        if (rest / 2 < 5 || rest / 2 - 5 != count)
            return CountBreach(n, count, rest / 2 < 5 ? 0 : rest / 2 - 5, "data bytes");
        result = 8;
    }
    return Detected(result);
}

bool TTektronix::Resembles(std::string_view line) {
    return line.starts_with('/');
}

TLoadResult TTektronix::Load(const TLines& lines, TImageSink& sink, int) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        const std::size_t count = line.Byte(CountAt);
        if (count == 0) return lr_loaded;
        sink.Checksum(n, (line.DigitSum(DataAt, 2 * count) & 0xFF) == line.Byte(DataAt + 2 * count));
        if (!sink.PutPairs(n, line, DataAt, count, line.Value(AddressAt, 4))) return lr_out_of_range;
    }
    return lr_loaded;
}

std::string TTektronix::Save(const THexList& buffer, int, std::string& text) {
    if (std::string problem = ReachProblem(buffer, 0x10000, "Tektronix"); !problem.empty()) return problem;
    TRecordWriter out(text);
    ForEachDataLine(buffer, [&](const TDataLine& line) {
        out.Text("/");
        out.ResetSums();
        out.Hex(line.Start, 4);
        out.Hex(line.Count, 2);
        out.Hex(out.DigitSum & 0xFF, 2);
        out.ResetSums();
        for (std::uint32_t k = 0; k < line.Count; ++k)
            out.Hex(buffer.GetValue(line.Start + k), 2);
        out.Hex(out.DigitSum & 0xFF, 2);
        out.EndLine();
    });
    out.Text("/00000000");
    out.EndLine();
    return "";
}
