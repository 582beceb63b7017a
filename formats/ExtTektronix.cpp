#include "formats/ExtTektronix.h"

#include "formats/RecordLine.h"
#include "formats/RecordWriter.h"

namespace {
constexpr std::size_t LengthAt = 1, TypeAt = 3, ChecksumAt = 4, AddressLengthAt = 6, AddressAt = 7;
// Mark, length, type, checksum and address length.
constexpr std::size_t MinLength = 6;
// The writer's address field: five digits.
constexpr std::uint32_t AddressDigits = 5;
} // namespace

TDetection TExtTektronix::Detect(const TLines& lines) {
    int result = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        if (line.At(0) != '%') return MarkBreach(n, line, '%');
        if (line.Length() < MinLength)
            return Breach(n, 0,
                          "a block has at least 6 characters, this one " + std::to_string(line.Length()));
        const char type = line.At(TypeAt);
        // Symbol names need not be hex digits.
        if (type == '3') continue;
        if (type != '6' && type != '8')
            return Breach(n, TypeAt + 1, "block type " + NamedCharacter(type) + " is none of 6, 3 and 8");
        if (const std::size_t bad = line.FirstNonHex(1); bad < line.Length())
            return DigitBreach(n, line, bad);
        if (line.Length() - 1 != line.Byte(LengthAt))
            return Breach(n, 0,
                          "the block length says " + std::to_string(line.Byte(LengthAt)) +
                              " characters after the '%', the line holds " +
                              std::to_string(line.Length() - 1));
        if (type == '8') return Detected(7);
        // The address-length digit and the address it announces lie inside the block.
        const int addressLength = line.Digit(AddressLengthAt);
        if (addressLength < 0 || AddressAt + static_cast<std::size_t>(addressLength) > line.Length())
            return Breach(n, AddressLengthAt + 1, "the address runs past the end of the block");
        result = 7;
    }
    return Detected(result);
}

bool TExtTektronix::Resembles(std::string_view line) {
    return line.starts_with('%');
}

TLoadResult TExtTektronix::Load(const TLines& lines, TImageSink& sink, int) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        const TRecordLine line(lines[n]);
        const char type = line.At(TypeAt);
        if (type == '3') continue;
        // The digits after the '%' but the checksum's own add up to the checksum.
        const unsigned sum = line.DigitSum(LengthAt, ChecksumAt - LengthAt) +
                             line.DigitSum(ChecksumAt + 2, line.Length() - ChecksumAt - 2);
        sink.Checksum(n, (sum & 0xFF) == line.Byte(ChecksumAt));
        if (type == '8') return lr_loaded;
        const auto addressLength = static_cast<std::size_t>(line.Digit(AddressLengthAt));
        const std::size_t dataAt = AddressAt + addressLength;
        // An odd last digit is ignored.
        if (!sink.PutPairs(n, line, dataAt, (line.Length() - dataAt) / 2,
                           line.Value(AddressAt, addressLength)))
            return lr_out_of_range;
    }
    return lr_loaded;
}

std::string TExtTektronix::Save(const THexList& buffer, int, std::string& text) {
    if (std::string problem = ReachProblem(buffer, 1u << (4 * AddressDigits), "Extended Tektronix");
        !problem.empty())
        return problem;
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
    return "";
}
