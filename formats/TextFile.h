#pragma once
// Reading object files whole, and splitting text into lines the way every format expects.

#include "formats/ObjectFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

// The largest file read: far above the text of any image of the largest device (256 KB of flash as
// one-byte records stays below 4 MiB), so anything larger is not an image.
constexpr std::size_t MaxTextFileSize = 8u << 20;

// The whole file. When it is no regular file of at most MaxTextFileSize bytes that opens for reading,
// or reading fails, raises EFileLoader "Cannot read file "<name>": <problem>" ("not a regular file").
std::string ReadTextFile(const std::string& fileName);

// Lines at CR LF, CR or LF; a break at the very end adds no empty line; a zero byte ends the text.
TLines SplitLines(std::string_view text);
