#include "formats/ExtTektronix.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

namespace {
constexpr std::size_t LengthAt = 1, TypeAt = 3, AddressLengthAt = 6, AddressAt = 7;
// The writer's address field: five digits.
constexpr std::uint32_t AddressDigits = 5;
} // namespace

int TExtTektronix::Detect(const TLines& lines) {
    int result = 0;
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        if (line.Length() < 6 || line.At(0) != '%') return 0;
        const char type = line.At(TypeAt);
        // Symbol names need not be hex digits.
        if (type == '3') continue;
        if (type != '6' && type != '8') return 0;
        if (!line.AllHex(1) || line.Length() - 1 != line.Byte(LengthAt)) return 0;
        if (type == '8') return 7;
        // The address-length digit and the address it announces lie inside the block.
        const int addressLength = line.Digit(AddressLengthAt);
        if (addressLength < 0 || AddressAt + static_cast<std::size_t>(addressLength) > line.Length())
            return 0;
        result = 7;
    }
    return result;
}

TLoadResult TExtTektronix::Load(const TLines& lines, THexList& buffer, int) {
    TImageSink sink(buffer);
    for (std::string_view text : lines) {
        if (text.empty()) continue;
        const TRecordLine line(text);
        const char type = line.At(TypeAt);
        if (type == '8') return lr_loaded;
        if (type != '6') continue;
        const auto addressLength = static_cast<std::size_t>(line.Digit(AddressLengthAt));
        const std::size_t dataAt = AddressAt + addressLength;
        // An odd last digit is ignored.
        if (!sink.PutPairs(line, dataAt, (line.Length() - dataAt) / 2, line.Value(AddressAt, addressLength)))
            return lr_out_of_range;
    }
    return lr_loaded;
}

bool TExtTektronix::Save(const THexList& buffer, int, std::string& text) {
    if (buffer.UsedSize() > (1u << (4 * AddressDigits))) return false;
    TRecordWriter out(text);
    ForEachDataLine(buffer, [&](const TDataLine& line) {
        out.Text("%");
        out.ResetSums();
        out.Hex(2 * line.Count + 6 + AddressDigits, 2);
        out.Text("6");
        const std::size_t checksumAt = out.Position();
        out.Text("00");
        out.Hex(AddressDigits, 1);
        out.Hex(line.Start, AddressDigits);
        for (std::uint32_t k = 0; k < line.Count; ++k)
            out.Hex(buffer.GetValue(line.Start + k), 2);
        out.PatchByte(checksumAt, static_cast<std::uint8_t>(out.DigitSum + 6));
        out.EndLine();
    });
    out.Text("%0E81E800000000");
    out.EndLine();
    return true;
}
