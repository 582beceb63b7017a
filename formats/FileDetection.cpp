#include "formats/FileDetection.h"

#include "formats/AtmelGeneric.h"
#include "formats/ExtTektronix.h"
#include "formats/FileLoader.h"
#include "formats/IntelHex.h"
#include "formats/Motorola.h"
#include "formats/RecordLine.h"
#include "formats/Tektronix.h"
#include "model/HexConversions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// In detection order: the first detector that recognises the text names its type.
constexpr std::array<TObjectFormat, 5> Formats{{
    {TIntelHex::Detect, TIntelHex::Resembles, TIntelHex::Load, TIntelHex::Save, ft_intel_mds, ft_intel_hex32},
    {TMotorola::Detect, TMotorola::Resembles, TMotorola::Load, TMotorola::Save, ft_motorola_exorciser,
     ft_motorola_32},
    {TExtTektronix::Detect, TExtTektronix::Resembles, TExtTektronix::Load, TExtTektronix::Save,
     ft_ext_tektronix, ft_ext_tektronix},
    {TTektronix::Detect, TTektronix::Resembles, TTektronix::Load, TTektronix::Save, ft_tektronix,
     ft_tektronix},
    {TAtmelGeneric::Detect, TAtmelGeneric::Resembles, TAtmelGeneric::Load, TAtmelGeneric::Save,
     ft_atmel_generic16, ft_atmel_generic8},
}};

// Text as an editor shows it: a binary image has other bytes within its first few.
bool IsPrintable(char c) {
    return IsBlank(c) || (c >= ' ' && c <= '~');
}
bool IsPrintable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(c); });
}

// A line as the resemblance test sees it: without the blanks around it and, on the first line, a
// UTF-8 byte-order mark.
std::string_view Stripped(std::string_view line, bool first) {
    if (first && line.starts_with(ByteOrderMark)) line.remove_prefix(ByteOrderMark.size());
    return TrimBlanks(line);
}

// The format whose records a text resembles: the one its first line with content opens like, else
// the one that at least half its lines with content open like; only printable lines resemble a
// format. `claimLine` is the first line that resembles it.
const TObjectFormat* ClaimedFormat(const TLines& lines, std::size_t& claimLine) {
    std::array<std::size_t, Formats.size()> resembling{};
    std::array<std::size_t, Formats.size()> firstAt{};
    std::size_t content = 0;
    std::size_t opening = Formats.size();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Stripped(lines[n], n == 0);
        if (line.empty()) continue;
        ++content;
        if (!IsPrintable(line)) continue;
        for (std::size_t i = 0; i < Formats.size(); ++i) {
            if (!Formats[i].Resembles(line)) continue;
            if (resembling[i]++ == 0) firstAt[i] = n;
            if (content == 1) opening = i;
            break;
        }
    }
    std::size_t claimed = opening;
    if (claimed == Formats.size()) {
        claimed = static_cast<std::size_t>(std::max_element(resembling.begin(), resembling.end()) -
                                           resembling.begin());
        if (resembling[claimed] == 0 || 2 * resembling[claimed] < content) return nullptr;
    }
    claimLine = firstAt[claimed];
    return &Formats[claimed];
}

// An ASCII character follows the UTF-16 byte-order mark: FFh FEh or FEh FFh alone may well open a
// binary image.
bool IsUtf16Text(std::string_view contents, bool highFirst) {
    if (contents.size() < 4) return false;
    const char high = contents[highFirst ? 2 : 3];
    const char low = contents[highFirst ? 3 : 2];
    return high == '\0' && (low == '\r' || low == '\n' || IsPrintable(low));
}

} // namespace

const TObjectFormat* FormatOf(int fileType) {
    for (const TObjectFormat& f : Formats)
        if (fileType >= f.FirstType && fileType <= f.LastType) return &f;
    return nullptr;
}

std::string_view ForeignFile(std::string_view contents) {
    if ((contents.starts_with("\xFF\xFE") && IsUtf16Text(contents, false)) ||
        (contents.starts_with("\xFE\xFF") && IsUtf16Text(contents, true)))
        return "the file is UTF-16 text; save it as plain ASCII";
    // The ELF magic, 7Fh and "ELF".
    if (contents.starts_with("\177ELF"))
        return "the file is an ELF file; convert it to Intel hex first, e.g. avr-objcopy -O ihex";
    return {};
}

bool BinaryAfterZero(std::string_view contents) {
    const std::size_t zero = contents.find('\0');
    if (zero == std::string_view::npos) return false;
    const std::string_view rest = contents.substr(zero);
    return std::any_of(rest.begin(), rest.end(),
                       [](char c) { return c != '\0' && c != '\r' && c != '\n' && !IsPrintable(c); });
}

TDetection TFileLoader::DetectFileType(const TLines& lines) {
    if (lines.empty()) return Detected(ft_empty);
    // Kept, so that a marked text's breach is the one its format's detector already gave.
    std::array<TDetection, Formats.size()> detections;
    for (std::size_t i = 0; i < Formats.size(); ++i)
        if (detections[i] = Formats[i].Detect(lines); detections[i].Type != 0) return detections[i];
    std::size_t claimLine = 0;
    const TObjectFormat* claimed = ClaimedFormat(lines, claimLine);
    if (!claimed) return Detected(ft_unknown);
    TDetection breach = std::move(detections[static_cast<std::size_t>(claimed - Formats.data())]);
    // Records of that format that neither carry data nor end the file (symbol blocks, S5 counts).
    if (breach.What.empty()) breach = Breach(claimLine, 0, "the file has no data record and no end record");
    return breach;
}
