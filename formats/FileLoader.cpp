#include "formats/FileLoader.h"

#include "formats/AtmelGeneric.h"
#include "formats/Binary.h"
#include "formats/ExtTektronix.h"
#include "formats/IntelHex.h"
#include "formats/Motorola.h"
#include "formats/RecordLine.h"
#include "formats/Tektronix.h"
#include "formats/TextFile.h"
#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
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

constexpr std::array<std::string_view, 14> TypeNames{
    "File empty or binary",                     // -2
    "File not found",                           // -1
    "Auto Detect (Intel, Motorola, Tektronix)", // 0
    "Intel Intellex 8/MDS",                     // 1
    "Intel MCS-86",                             // 2
    "Intel Hex-32",                             // 3
    "Motorola EXORciser",                       // 4
    "Motorola EXORmacs",                        // 5
    "Motorola 32-bit",                          // 6
    "Extended Tektronix",                       // 7
    "Tektronix",                                // 8
    "Atmel Generic 16-Bit",                     // 9
    "Atmel Generic 8-Bit",                      // 10
    "Binary File",                              // 11
};

const TObjectFormat* FormatOf(int fileType) {
    for (const TObjectFormat& f : Formats)
        if (fileType >= f.FirstType && fileType <= f.LastType) return &f;
    return nullptr;
}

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

// Why a file of a kind that holds no image this program reads is refused, known by how it begins;
// empty for any other file.
std::string_view ForeignFile(std::string_view contents) {
    if ((contents.starts_with("\xFF\xFE") && IsUtf16Text(contents, false)) ||
        (contents.starts_with("\xFE\xFF") && IsUtf16Text(contents, true)))
        return "the file is UTF-16 text; save it as plain ASCII";
    // The ELF magic, 7Fh and "ELF".
    if (contents.starts_with("\177ELF"))
        return "the file is an ELF file; convert it to Intel hex first, e.g. avr-objcopy -O ihex";
    return {};
}

// Bytes that no text holds follow a zero byte: the zero opens binary data rather than cutting a text.
bool BinaryAfterZero(std::string_view contents) {
    const std::size_t zero = contents.find('\0');
    if (zero == std::string_view::npos) return false;
    const std::string_view rest = contents.substr(zero);
    return std::any_of(rest.begin(), rest.end(),
                       [](char c) { return c != '\0' && c != '\r' && c != '\n' && !IsPrintable(c); });
}

std::string Refusal(const std::string& fileName, const TDetection& breach) {
    std::string where = Quoted(fileName) + " line " + std::to_string(breach.Line + 1);
    if (breach.Column != 0) where += ", column " + std::to_string(breach.Column);
    return where + ": " + breach.What;
}

// What was odd about a text that loaded.
std::string Warnings(const TImageSink& sink, std::string_view contents) {
    std::string text;
    if (sink.BadChecksums == 1) text = "wrong checksum in line " + std::to_string(sink.FirstBadChecksum + 1);
    if (sink.BadChecksums > 1)
        text = "wrong checksum in " + std::to_string(sink.BadChecksums) + " lines, the first is line " +
               std::to_string(sink.FirstBadChecksum + 1);
    if (sink.Overwrites != 0) {
        if (!text.empty()) text += "; ";
        const std::string first = "address " + IntToHex(sink.FirstOverwrittenAddress, 4) + "h in line " +
                                  std::to_string(sink.FirstOverwrite + 1);
        text += sink.Overwrites == 1 ? "different data for " + first
                                     : "different data for an address in " + std::to_string(sink.Overwrites) +
                                           " lines, the first is " + first;
    }
    // Zero bytes that only pad the end of the file hide nothing.
    const std::size_t zero = contents.find('\0');
    if (zero != std::string_view::npos && contents.find_first_not_of('\0', zero) != std::string_view::npos) {
        if (!text.empty()) text += "; ";
        text += "reading stopped at the zero byte at offset " +
                IntToHex(static_cast<std::uint32_t>(zero), 1) + "h";
    }
    return text;
}

TSaveResult Write(const std::string& fileName, const std::string& contents) {
    try {
        WriteFileAtomically(fileName, contents);
    } catch (const Exception& e) {
        return {e.Message};
    }
    return {};
}

} // namespace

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

TFileLoad TFileLoader::LoadFile(const std::string& fileName, std::uint32_t size) {
    return LoadFileContents(fileName, ReadTextFile(fileName), size);
}

TFileLoad TFileLoader::LoadFileContents(const std::string& fileName, std::string_view contents,
                                        std::uint32_t size) {
    TFileLoad load;
    if (contents.empty()) {
        load.Message = Quoted(fileName) + ": the file is empty";
        return load;
    }
    if (const std::string_view kind = ForeignFile(contents); !kind.empty()) {
        load.Message = Quoted(fileName) + ": " + std::string(kind);
        return load;
    }
    const TLines lines = SplitLines(contents);
    const TDetection found = DetectFileType(lines);
    if (found.Type <= 0 && !found.What.empty() && !BinaryAfterZero(contents)) {
        load.Message = Refusal(fileName, found);
        return load;
    }
    load.Image.SetSize(size);
    load.Image.SetFileName(fileName);
    if (found.Type <= 0) {
        load.FileType = ft_binary;
        load.Result = TBinary::Load(contents, load.Image) ? fl_loaded : fl_too_large;
        return load;
    }
    load.FileType = found.Type;
    TImageSink sink(load.Image);
    load.Result =
        FormatOf(found.Type)->Load(lines, sink, found.Type) == lr_loaded ? fl_loaded : fl_out_of_range;
    load.Message = Warnings(sink, contents);
    return load;
}

std::string TFileLoader::FileTypeName(int fileType) {
    if (fileType < ft_empty || fileType > ft_binary) throw EUnknownFileType("Unknown File ID");
    return std::string(TypeNames[static_cast<std::size_t>(fileType - ft_empty)]);
}

TSaveResult TFileLoader::SaveToFile(const std::string& fileName, const THexList& buffer, int fileType) {
    if (fileType == ft_binary) return SaveBinaryFile(fileName, buffer);
    const TObjectFormat* format = FormatOf(fileType);
    if (!format) return {"no format has the file type " + std::to_string(fileType)};
    std::string contents;
    try {
        if (std::string problem = format->Save(buffer, fileType, contents); !problem.empty())
            return {problem};
    } catch (const std::bad_alloc&) {
        return {"not enough memory for the file's text"};
    }
    return Write(fileName, contents);
}

TSaveResult TFileLoader::SaveBinaryFile(const std::string& fileName, const THexList& buffer) {
    std::string contents;
    try {
        TBinary::Save(buffer, contents);
    } catch (const std::bad_alloc&) {
        return {"not enough memory for the file's bytes"};
    }
    return Write(fileName, contents);
}
