#pragma once
// Tektronix: "/", 16-bit address, count, header checksum, data, data checksum; a count of 00 ends
// the file. Both checksums are sums of digit values.

#include "formats/ObjectFormat.h"

struct TTektronix {
    // 8, or 0; the only detector that tests a checksum (the header's).
    static TDetection Detect(const TLines& lines);
    static bool Resembles(std::string_view line);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // Refuses an image with data above FFFFh, which four address digits cannot reach.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
