#pragma once
// What a file is, found before anything is loaded from it: the object formats in detection order,
// whether a text that passes no detector resembles one format's records (a damaged file of that
// format), and files of kinds that hold no image. TFileLoader::DetectFileType is defined beside these.

#include "formats/ObjectFormat.h"

#include <string_view>

// The format that answers for a text file-type id (1 to 10); null for any other id.
const TObjectFormat* FormatOf(int fileType);

// Why a file of a kind that holds no image this program reads (UTF-16 text, ELF) is refused, known
// by how it begins; empty for any other file.
std::string_view ForeignFile(std::string_view contents);

// Bytes that no text holds follow a zero byte: the zero opens binary data rather than cutting a text.
bool BinaryAfterZero(std::string_view contents);
