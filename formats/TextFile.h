#pragma once
// Reading object files whole, and splitting text into lines the way every format expects.

#include "formats/ObjectFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

// The largest text file read: far above the text of any image of the largest device (256 KB of
// flash as one-byte records stays below 4 MiB), so anything larger is not an image.
constexpr std::size_t MaxTextFileSize = 8u << 20;

enum TReadStatus {
    rs_read,
    // The file is larger than the limit; nothing was read.
    rs_too_large,
};

// Reads a regular file of at most `limit` bytes into `contents`. A file that cannot be opened or
// read, or that is no regular file (FIFO, device, folder), raises EFileLoader naming it and why.
TReadStatus ReadWholeFile(const std::string& fileName, std::size_t limit, std::string& contents);

// Like ReadWholeFile with MaxTextFileSize; a larger file raises EFileLoader as well.
std::string ReadTextFile(const std::string& fileName);

// Lines at CR LF, CR or LF; a break at the very end adds no empty line; a zero byte ends the text.
TLines SplitLines(std::string_view text);
