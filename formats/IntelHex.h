#pragma once
// Intel hex: ":", count, 16-bit offset, type, data, two's-complement checksum. Types 02 (segment)
// and 04 (upper linear address) move later records; 01 ends the file.

#include "formats/ObjectFormat.h"

struct TIntelHex {
    // 1 data and end records only, 2 with segment records, 3 with any of 03, 04, 05.
    static TDetection Detect(const TLines& lines);
    static bool Resembles(std::string_view line);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // Upper address records reach every address of a buffer.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
