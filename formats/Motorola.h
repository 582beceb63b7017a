#pragma once
// Motorola S-records: "S", type digit, count, 2/3/4-byte address, data, ones'-complement checksum.
// S1-S3 carry data; S7-S9 end the file; S0 (header), S4, S5 and S6 (counts) are skipped.

#include "formats/ObjectFormat.h"

struct TMotorola {
    // 4 with S1 only, 5 with S2, 6 with S3 or S7.
    static TDetection Detect(const TLines& lines);
    static bool Resembles(std::string_view line);
    static TLoadResult Load(const TLines& lines, TImageSink& sink, int type);
    // S1 and S2 records: up to FFFFFFh.
    static std::string Save(const THexList& buffer, int type, std::string& out);
};
