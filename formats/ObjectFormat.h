#pragma once
// What every object-file format offers: a detector, a loader and a writer over the same record layout.

#include "model/HexList.h"

#include <string>
#include <string_view>
#include <vector>

// Lines of a text file after splitting; they point into the text they came from.
using TLines = std::vector<std::string_view>;

enum TLoadResult : int {
    lr_loaded = 0,
    // An address at or beyond the buffer's size (or a binary file larger than the buffer).
    lr_out_of_range = -1,
};

enum TSaveResult : int {
    sr_saved = 0,
    sr_failed = 1,
};

struct TObjectFormat {
    // File-type id of the lines, 0 when they are not of this format.
    int (*Detect)(const TLines& lines);
    // Only called with lines the detector accepted; `type` is the detected id.
    TLoadResult (*Load)(const TLines& lines, THexList& buffer, int type);
    // Appends the records; false when the image does not fit the format's address fields.
    bool (*Save)(const THexList& buffer, int type, std::string& out);
    // File-type ids the format answers for.
    int FirstType;
    int LastType;
};
