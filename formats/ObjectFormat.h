#pragma once
// What every object-file format offers: a detector, a loader and a writer over the same record layout.

#include "model/MemoryImage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TImageSink;

// Lines of a text file after splitting; they point into the text they came from.
using TLines = std::vector<std::string_view>;

// What a detector makes of the lines: a file-type id, or 0 and, from a format with a record mark,
// the first line that breaks it and why.
struct TDetection {
    int Type = 0;
    std::size_t Line = 0;   // index into the lines
    std::size_t Column = 0; // 1-based; 0 when the fault is the line as a whole
    std::string What;       // empty when the format has nothing to say
};

// A detection that ends without fault.
inline TDetection Detected(int type) {
    TDetection found;
    found.Type = type;
    return found;
}

enum TLoadResult : int {
    lr_loaded = 0,
    // An address at or beyond the buffer's size.
    lr_out_of_range = -1,
};

// How a save ended: written, or not written with why; a save not written keeps any old file.
struct TSaveResult {
    std::string Problem;
    bool Saved() const { return Problem.empty(); }
};

struct TObjectFormat {
    // The file-type id of the lines, or 0 with the line that is not of this format.
    TDetection (*Detect)(const TLines& lines);
    // Whether a line, the blanks around it left out, opens as the format's records do; a text that
    // resembles a format but does not pass its detector is a damaged file of that format.
    bool (*Resembles)(std::string_view line);
    // Only called with lines the detector accepted; `type` is the detected id. Record checksums are
    // tested here and counted in the sink; a wrong one does not stop the load.
    TLoadResult (*Load)(const TLines& lines, TImageSink& sink, int type);
    // Appends the records and gives an empty text; when the image does not fit the format's address
    // fields, appends nothing and gives why.
    std::string (*Save)(const THexList& buffer, int type, std::string& out);
    // File-type ids the format answers for.
    int FirstType;
    int LastType;
};
