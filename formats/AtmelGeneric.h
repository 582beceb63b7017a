#pragma once
// Atmel Generic: one location a line, no checksum, no end record.
// 16-bit: "WWWWWW:HHLL", word address, high byte at 2w + 1, low byte at 2w. 8-bit: "AAAA:DD".

#include "formats/ObjectFormat.h"

struct TAtmelGeneric {
    // 9 for 11-character lines, 10 for 7-character lines, 0 for anything else or no line with content.
    static int Detect(const TLines& lines);
    static TLoadResult Load(const TLines& lines, THexList& buffer, int type);
    // The 8-bit form refuses an image with data above FFFFh, which four address digits cannot reach.
    static bool Save(const THexList& buffer, int type, std::string& out);
};
