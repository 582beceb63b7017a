#pragma once
// Whole-file reads, and whole-file replacement that a crash or a failed write cannot half-do.
// Failures raise Exception naming the file and the system's reason.

#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nothing when it does not exist.
std::optional<std::string> ReadFileIfExists(const std::string& path);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`. On failure the
// old file is untouched and the temporary file is gone. An existing file keeps its permission bits.
void WriteFileAtomically(const std::string& path, std::string_view contents);
