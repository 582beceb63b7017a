#pragma once
// Atmel Generic: one location a line, no checksum, no end record.
// 16-bit: "WWWWWW:HHLL", word address, high byte at 2w + 1, low byte at 2w. 8-bit: "AAAA:DD".

#include "formats/ObjectFormat.h"

struct TAtmelGeneric {
    // 9 for 11-character lines or none with content, 10 for 7-character lines; else 0 with the
    // first line that breaks the form of the first line with content.
    static TDetection Detect(const TLines& lines);
    // Six or four address digits, ':' and a data digit. Without a record mark only most of a text's
    // lines resembling these tells a damaged file from another kind of file.
    static bool Resembles(std::string_view line);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // Six word-address digits reach 1FFFFFFh, four byte-address digits FFFFh.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
