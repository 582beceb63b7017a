#include "formats/AtmelGeneric.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

namespace {
constexpr int WordType = 9;
constexpr std::size_t WordLength = 11, WordColonAt = 6, ByteLength = 7, ByteColonAt = 4;
} // namespace

TDetection TAtmelGeneric::Detect(const TLines& lines) {
    std::size_t length = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        if (length == 0) {
            if (text.size() != WordLength && text.size() != ByteLength) return Detected(0);
            length = text.size();
        } else if (text.size() != length) {
            return Detected(0);
        }
        const std::size_t colonAt = length == WordLength ? WordColonAt : ByteColonAt;
        const TRecordLine line(text);
        for (std::size_t i = 0; i < length; ++i)
            if (i == colonAt ? line.At(i) != ':' : line.Digit(i) < 0) return Detected(0);
    }
    return Detected(length == ByteLength ? 10 : WordType);
}

TLoadResult TAtmelGeneric::Load(const TLines& lines, TImageSink& sink, int type) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (type == WordType) {
            const std::uint64_t word = line.Value(0, 6);
            if (!sink.Put(n, 2 * word + 1, line.Byte(7)) || !sink.Put(n, 2 * word, line.Byte(9)))
                return lr_out_of_range;
        } else if (!sink.Put(n, line.Value(0, 4), line.Byte(5))) {
            return lr_out_of_range;
        }
    }
    return lr_loaded;
}

std::string TAtmelGeneric::Save(const THexList& buffer, int type, std::string& text) {
    const bool words = type == WordType;
    if (std::string problem = ReachProblem(buffer, words ? 0x2000000 : 0x10000,
                                           words ? "Atmel Generic 16-bit" : "Atmel Generic 8-bit");
        !problem.empty())
        return problem;
    TRecordWriter out(text);
    const std::int64_t last = buffer.LastUsedAddress();
    if (words) {
        for (std::int64_t w = 0; w <= last / 2; ++w) {
            const auto low = static_cast<std::uint32_t>(2 * w);
            const std::uint8_t lowByte = buffer.GetValue(low);
            const std::uint8_t highByte = low + 1 < buffer.Size() ? buffer.GetValue(low + 1) : 0xFF;
            if (lowByte == 0xFF && highByte == 0xFF) continue;
            out.Hex(static_cast<std::uint32_t>(w), 6);
            out.Text(":");
            out.Hex(highByte, 2);
            out.Hex(lowByte, 2);
            out.EndLine();
        }
        return "";
    }
    for (std::int64_t a = 0; a <= last; ++a) {
        const std::uint8_t value = buffer.GetValue(static_cast<std::uint32_t>(a));
        if (value == 0xFF) continue;
        out.Hex(static_cast<std::uint32_t>(a), 4);
        out.Text(":");
        out.Hex(value, 2);
        out.EndLine();
    }
    return "";
}
