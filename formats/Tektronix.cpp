#include "formats/Tektronix.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

namespace {
constexpr std::size_t AddressAt = 1, CountAt = 5, HeaderSumAt = 7, DataAt = 9;
}

int TTektronix::Detect(const TLines& lines) {
    int result = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        if (line.Length() < 9 || line.At(0) != '/') return 0;
        const std::size_t rest = line.Length() - 1;
        if (rest % 2 != 0 || !line.AllHex(1)) return 0;
        if ((line.DigitSum(AddressAt, 6) & 0xFF) != line.Byte(HeaderSumAt)) return 0;
        const std::size_t count = line.Byte(CountAt);
        if (count == 0 && rest == 8) return 8;
        if (rest / 2 < 5 || rest / 2 - 5 != count) return 0;
        result = 8;
    }
    return result;
}

TLoadResult TTektronix::Load(const TLines& lines, THexList& buffer, int) {
    TImageSink sink(buffer);
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        const std::size_t count = line.Byte(CountAt);
        if (count == 0) return lr_loaded;
        if (!sink.PutPairs(line, DataAt, count, line.Value(AddressAt, 4))) return lr_out_of_range;
    }
    return lr_loaded;
}

bool TTektronix::Save(const THexList& buffer, int, std::string& text) {
    if (buffer.UsedSize() > 0x10000) return false;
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
    return true;
}
