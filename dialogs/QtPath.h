#pragma once
// File names cross into Qt here, in the file system's encoding (QFile::encodeName and decodeName,
// UTF-8 on this platform), both ways; our other texts cross as Latin-1 (QtText.h). Shown texts
// (status line, log, caption, boxes) carry both: our texts and the file names in them.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

QString PathToQ(std::string_view path);

// None when the encoding has no bytes for the name: a character it cannot encode, or the stand-in
// its decoder put for bytes that were none of its own. Any bytes given instead would name another
// file.
std::optional<std::string> PathFromQ(const QString& path);

// Why PathFromQ refused the name, for the user.
QString PathRefusal(const QString& path);

// A text as the user reads it: what decodes in the file system's encoding shows as its characters,
// every other byte as its Latin-1 character, so a file name shows as it was typed and no byte is
// hidden.
QString ShownText(std::string_view text);

// The text's bytes whose shown form is at most the first `head` and the last `tail` characters of
// ShownText(text), with `between` in place of the rest. No character is cut apart.
std::string ShownCut(std::string_view text, qsizetype head, qsizetype tail, std::string_view between);
