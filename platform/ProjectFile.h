#pragma once
// Reading a project file: a settings text that holds a section "PROJECT" or "CONFIG".

#include "platform/IniFile.h"

#include <string>

// The project file `fileName`, read whole. A file that is no regular file or larger than
// SettingsFileLimit raises Exception naming the file and the reason; a missing file, and one that is
// no settings text (it holds a zero byte) or has neither section, raise EISPException, the latter
// "Not a project file" naming the file and what is wrong.
TIniFile ReadProjectFile(const std::string& fileName);
