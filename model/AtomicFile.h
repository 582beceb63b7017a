#pragma once
// Whole-file reads, and whole-file replacement that a crash or a failed write cannot half-do.
// Failures raise Exception naming the file and the reason.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes of the regular file at `path`; nothing when no file has that name. The file is opened
// without blocking and checked once open, so a FIFO, a device or a folder in its place is refused at
// once, as is a file of more than `limit` bytes.
std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t limit);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`. On failure the
// old file is untouched and the temporary file is gone. An existing file keeps its permission bits.
// A symbolic link stays a link: its target is what gets replaced. Anything but a regular file in the
// target's place is refused.
void WriteFileAtomically(const std::string& path, std::string_view contents);
