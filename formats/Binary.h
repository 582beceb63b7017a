#pragma once
// Binary images: raw bytes from address 0, or a text of hex digit pairs when every byte of the
// file is a hex digit.

#include "model/HexList.h"

#include <string>
#include <string_view>

struct TBinary {
    // Writes the file's bytes straight into the buffer's data; the caller checked that they fit.
    static void Load(std::string_view bytes, THexList& buffer);
    // The raw bytes from address 0 to the last used address.
    static void Save(const THexList& buffer, std::string& out);
};
