#pragma once
// Extended Tektronix: "%", block length, block type (6 data, 3 symbol, 8 termination), digit-sum
// checksum, address-length digit, address, data.

#include "formats/ObjectFormat.h"

struct TExtTektronix {
    // 7, or 0 (also for a text of symbol blocks only).
    static TDetection Detect(const TLines& lines);
    static bool Resembles(std::string_view line);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // Five address digits: up to FFFFFh.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
