#pragma once
// Detection, loading and saving of memory-image files: class operations only, no state. Finding what
// a file is (DetectFileType and the checks a load makes before it) lives in FileDetection.cpp.
//
// A load reads its file once and builds the image apart from any buffer, so that the caller
// replaces its buffer (data, statuses and file name) only with an image it accepts. Files that
// cannot be read (missing, unreadable, no regular file, larger than MaxTextFileSize; see
// ReadTextFile) raise EFileLoader naming the file and the reason.

#include "formats/ObjectFormat.h"
#include "model/MemoryImage.h"

#include <cstdint>
#include <string>
#include <string_view>

// File-type ids; FileTypeName gives each one's fixed name.
constexpr int ft_empty = -2;
constexpr int ft_not_found = -1;
constexpr int ft_unknown = 0;
constexpr int ft_intel_mds = 1;
constexpr int ft_intel_mcs86 = 2;
constexpr int ft_intel_hex32 = 3;
constexpr int ft_motorola_exorciser = 4;
constexpr int ft_motorola_exormacs = 5;
constexpr int ft_motorola_32 = 6;
constexpr int ft_ext_tektronix = 7;
constexpr int ft_tektronix = 8;
constexpr int ft_atmel_generic16 = 9;
constexpr int ft_atmel_generic8 = 10;
constexpr int ft_binary = 11;

enum TFileLoadResult {
    // Image holds the file; a Message warns of something odd in it.
    fl_loaded,
    // A text with an address at or beyond the size: Image holds what came before that address.
    fl_out_of_range,
    // A binary image with more bytes than the size.
    fl_too_large,
    // An empty file, a UTF-16 text, an ELF file, or a text that resembles a format's records and
    // breaks that format: Message says why, naming the file and, for a text, the line.
    fl_refused,
};

struct TFileLoad {
    TFileLoadResult Result = fl_refused;
    // The detected text type (1 to 10), ft_binary, or ft_unknown when refused.
    int FileType = ft_unknown;
    // Why a file was refused; for a text load, the warnings (wrong checksums, records that put
    // different data at one address, a zero byte that ended the text early); else empty.
    std::string Message;
    // Of the size asked for and named after the file, for fl_loaded and fl_out_of_range.
    THexList Image;
};

class TFileLoader {
public:
    TFileLoader() = delete;

    // ft_empty for no line, else the first detector's id (Intel, Motorola, Extended Tektronix,
    // Tektronix, Atmel Generic; a text of empty lines only is Atmel Generic 16-bit), else
    // ft_unknown. When the first line with content (after a UTF-8 byte-order mark and blanks), or
    // at least half the lines with content, are printable text that opens as one format's records do (':'
    // Intel, 'S' and a digit Motorola, '%' Extended Tektronix, '/' Tektronix, address digits and ':' Atmel
    // Generic), an ft_unknown names the line that breaks that format.
    static TDetection DetectFileType(const TLines& lines);

    // Reads the file once, then as LoadFileContents.
    static TFileLoad LoadFile(const std::string& fileName, std::uint32_t size);
    // Loads a text that DetectFileType recognises with its format; refuses an empty file, a UTF-16
    // text, an ELF file and a text whose detection names a broken line (unless bytes that no text
    // holds follow a zero byte, which makes it a binary image); loads anything else as binary.
    static TFileLoad LoadFileContents(const std::string& fileName, std::string_view contents,
                                      std::uint32_t size);

    // Raises EUnknownFileType "Unknown File ID" outside -2..11.
    static std::string FileTypeName(int fileType);

    // Writes the buffer in the format of the id (11: raw binary) by replacing the file atomically.
    // The buffer, its file name included, is not changed.
    static TSaveResult SaveToFile(const std::string& fileName, const THexList& buffer, int fileType);
    static TSaveResult SaveBinaryFile(const std::string& fileName, const THexList& buffer);
};
