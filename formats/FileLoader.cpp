#include "formats/FileLoader.h"

#include "formats/AtmelGeneric.h"
#include "model/AtomicFile.h"
#include "formats/Binary.h"
#include "formats/ExtTektronix.h"
#include "formats/IntelHex.h"
#include "formats/Motorola.h"
#include "formats/Tektronix.h"
#include "formats/TextFile.h"
#include "model/ISPDefs.h"

#include <array>
#include <string_view>

namespace {

// In detection order: the first detector that recognises the text names its type.
constexpr std::array<TObjectFormat, 5> Formats{{
    {TIntelHex::Detect, TIntelHex::Load, TIntelHex::Save, ft_intel_mds, ft_intel_hex32},
    {TMotorola::Detect, TMotorola::Load, TMotorola::Save, ft_motorola_exorciser, ft_motorola_32},
    {TExtTektronix::Detect, TExtTektronix::Load, TExtTektronix::Save, ft_ext_tektronix, ft_ext_tektronix},
    {TTektronix::Detect, TTektronix::Load, TTektronix::Save, ft_tektronix, ft_tektronix},
    {TAtmelGeneric::Detect, TAtmelGeneric::Load, TAtmelGeneric::Save, ft_atmel_generic16, ft_atmel_generic8},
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

int Detect(const TLines& lines) {
    if (lines.empty()) return ft_empty;
    for (const TObjectFormat& f : Formats)
        if (const int type = f.Detect(lines); type != 0) return type;
    return ft_unknown;
}

TLines Views(const std::vector<std::string>& lines) {
    return TLines(lines.begin(), lines.end());
}

TLoadResult Load(THexList& buffer, const TLines& lines, int fileType) {
    buffer.Clear();
    if (fileType < 0) return lr_loaded;
    const int type = Detect(lines);
    const TObjectFormat* format = FormatOf(type);
    return format ? format->Load(lines, buffer, type) : lr_loaded;
}

TSaveResult Write(const std::string& fileName, const std::string& contents) {
    try {
        WriteFileAtomically(fileName, contents);
    } catch (const Exception&) {
        return sr_failed;
    }
    return sr_saved;
}

} // namespace

int TFileLoader::DetectFileType(const std::string& fileName) {
    return Detect(SplitLines(ReadTextFile(fileName)));
}

int TFileLoader::DetectFileType(const std::vector<std::string>& lines) {
    return Detect(Views(lines));
}

TLoadResult TFileLoader::LoadFromFile(const std::string& fileName, THexList& buffer, int fileType) {
    const std::string text = ReadTextFile(fileName);
    try {
        buffer.SetFileName(fileName);
        return Load(buffer, SplitLines(text), fileType);
    } catch (const EISPException&) {
        return lr_out_of_range;
    }
}

TLoadResult TFileLoader::LoadFromStrings(THexList& buffer, const std::vector<std::string>& lines,
                                         int fileType) {
    try {
        return Load(buffer, Views(lines), fileType);
    } catch (const EISPException&) {
        return lr_out_of_range;
    }
}

TLoadResult TFileLoader::LoadBinaryFile(const std::string& fileName, THexList& buffer) {
    std::string bytes;
    if (ReadWholeFile(fileName, buffer.Size(), bytes) == rs_too_large) return lr_out_of_range;
    buffer.SetFileName(fileName);
    buffer.Clear();
    TBinary::Load(bytes, buffer);
    return lr_loaded;
}

std::string TFileLoader::FileTypeName(int fileType) {
    if (fileType < ft_empty || fileType > ft_binary) throw EUnknownFileType("Unknown File ID");
    return std::string(TypeNames[static_cast<std::size_t>(fileType - ft_empty)]);
}

TSaveResult TFileLoader::SaveToFile(const std::string& fileName, const THexList& buffer, int fileType) {
    if (fileType == ft_binary) return SaveBinaryFile(fileName, buffer);
    const TObjectFormat* format = FormatOf(fileType);
    if (!format) return sr_failed;
    // Building the text can run out of memory; that, like a failed write, is a failed save.
    try {
        std::string contents;
        if (!format->Save(buffer, fileType, contents)) return sr_failed;
        return Write(fileName, contents);
    } catch (const std::exception&) {
        return sr_failed;
    }
}

TSaveResult TFileLoader::SaveBinaryFile(const std::string& fileName, const THexList& buffer) {
    try {
        std::string contents;
        TBinary::Save(buffer, contents);
        return Write(fileName, contents);
    } catch (const std::exception&) {
        return sr_failed;
    }
}
