#include "formats/AtmelGeneric.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

#include <algorithm>

namespace {
constexpr int WordType = 9;

struct TForm {
    std::size_t Length;
    std::size_t ColonAt;
    const char* Name;
};
constexpr TForm Words{11, 6, "an Atmel Generic 16-bit line"};
constexpr TForm Bytes{7, 4, "an Atmel Generic 8-bit line"};

// The form the first line with content is meant to have: by the ':' after its address digits, else
// by its length.
const TForm* FormOf(const TRecordLine& line) {
    for (const TForm* form : {&Words, &Bytes})
        if (line.FirstNonHex(0) == form->ColonAt && line.At(form->ColonAt) == ':') return form;
    for (const TForm* form : {&Words, &Bytes})
        if (line.Length() == form->Length) return form;
    return nullptr;
}
} // namespace

TDetection TAtmelGeneric::Detect(const TLines& lines) {
    const TForm* form = nullptr;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (!form) form = FormOf(line);
        if (!form)
            return Breach(
                n, 0, "an Atmel Generic line holds 6 address digits, ':' and 4 data digits, or 4, ':' and 2");
        for (std::size_t i = 0; i < std::min(line.Length(), form->Length); ++i) {
            if (i != form->ColonAt && line.Digit(i) < 0) return DigitBreach(n, line, i);
            if (i == form->ColonAt && line.At(i) != ':')
                return Breach(n, i + 1,
                              NamedCharacter(line.At(i)) + " where the ':' after the address belongs");
        }
        if (line.Length() > form->Length)
            return Breach(n, form->Length + 1,
                          NamedCharacter(line.At(form->Length)) + " after the end of " + form->Name);
        if (line.Length() < form->Length)
            return Breach(n, 0,
                          "the line ends after " + std::to_string(line.Length()) + " characters, " +
                              form->Name + " has " + std::to_string(form->Length));
    }
    return Detected(form == &Bytes ? 10 : WordType);
}

bool TAtmelGeneric::Resembles(std::string_view text) {
    const TRecordLine line(text);
    const std::size_t colonAt = line.FirstNonHex(0);
    return (colonAt == Words.ColonAt || colonAt == Bytes.ColonAt) && line.At(colonAt) == ':' &&
           line.Digit(colonAt + 1) >= 0;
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
