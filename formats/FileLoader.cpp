#include "formats/FileLoader.h"

#include "formats/Binary.h"
#include "formats/FileDetection.h"
#include "formats/RecordLine.h"
#include "formats/TextFile.h"
#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"

#include <array>
#include <new>
#include <string_view>

namespace {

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
