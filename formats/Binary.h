#pragma once
// Binary images: raw bytes from address 0, or a text of hex digit pairs when every byte of the
// file is a hex digit.

#include "model/MemoryImage.h"

#include <string>
#include <string_view>

struct TBinary {
    // Writes the image the bytes hold straight into the buffer's data; false, with the buffer
    // untouched, when it holds more bytes than the buffer (a pair text counts its pairs).
    static bool Load(std::string_view bytes, THexList& buffer);
    // The raw bytes from address 0 to the last used address.
    static void Save(const THexList& buffer, std::string& out);
};
