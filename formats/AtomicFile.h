#pragma once
// Replacing a file so that a failure never leaves it half written.

#include <string>
#include <string_view>

// Writes `contents` to a temporary file beside `fileName`, syncs it and renames it over `fileName`.
// False on any failure; the old file, if any, is then unchanged and no temporary file is left.
bool WriteFileAtomically(const std::string& fileName, std::string_view contents);
