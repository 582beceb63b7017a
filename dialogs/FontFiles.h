#pragma once
// Finding a face's file on this machine: fontconfig first, which knows the faces the user and the
// distribution installed where it reads, then the folders that distributions' packages put a face
// in without telling fontconfig.

#include <span>
#include <string>

// The file of `family`'s regular upright face among the fonts of fontconfig's current
// configuration; empty when it has none.
std::string FontconfigRegularFile(const char* family);

// FontconfigRegularFile, else the first of `packageFiles` that is a regular file; empty when none
// is.
std::string FindFontFile(const char* family, std::span<const char* const> packageFiles);
