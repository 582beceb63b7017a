#pragma once
// Atmel Generic: one location a line, no checksum, no end record.
// 16-bit: "WWWWWW:HHLL", word address, high byte at 2w + 1, low byte at 2w. 8-bit: "AAAA:DD".

#include "formats/ObjectFormat.h"

struct TAtmelGeneric {
    // 9 for 11-character lines or none with content, 10 for 7-character lines, 0 for anything else.
    // Without a record mark there is no telling a damaged file from another kind of file.
    static TDetection Detect(const TLines& lines);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // Six word-address digits reach 1FFFFFFh, four byte-address digits FFFFh.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
