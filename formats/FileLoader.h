#pragma once
// Detection, loading and saving of memory-image files: class operations only, no state.
//
// Files that cannot be read (missing, unreadable, no regular file, text above MaxTextFileSize)
// raise EFileLoader naming the file and the reason; such a failure leaves the buffer untouched.

#include "formats/ObjectFormat.h"
#include "model/HexList.h"

#include <string>
#include <vector>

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

class TFileLoader {
public:
    TFileLoader() = delete;

    // ft_empty for a text without lines, else the first detector's id (Intel, Motorola, Extended
    // Tektronix, Tektronix, Atmel Generic), else ft_unknown: the caller then loads it as binary.
    static int DetectFileType(const std::string& fileName);
    static int DetectFileType(const std::vector<std::string>& lines);

    // Reads the file first; only then names the buffer after it, clears it and loads it with the
    // detected format. lr_out_of_range keeps the bytes before the first address outside the buffer.
    static TLoadResult LoadFromFile(const std::string& fileName, THexList& buffer, int fileType);
    // Clears the buffer; a fileType of 0 or more is replaced by detection, a negative one loads nothing.
    static TLoadResult LoadFromStrings(THexList& buffer, const std::vector<std::string>& lines, int fileType);
    // lr_out_of_range when the file is larger than the buffer, which then stays as it was.
    static TLoadResult LoadBinaryFile(const std::string& fileName, THexList& buffer);

    // Raises EUnknownFileType "Unknown File ID" outside -2..11.
    static std::string FileTypeName(int fileType);

    // Writes the buffer in the format of the id (11: raw binary) by replacing the file atomically.
    // sr_failed, with any old file kept, for an unknown id, an image the format cannot address,
    // or a file that cannot be written. The buffer, its file name included, is not changed.
    static TSaveResult SaveToFile(const std::string& fileName, const THexList& buffer, int fileType);
    static TSaveResult SaveBinaryFile(const std::string& fileName, const THexList& buffer);
};
