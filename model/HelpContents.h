#pragma once
// The help file, shown by the desktop's viewer for its type.

#include "model/ProcessStart.h"

#include <string>

// A relative name is taken from the program's folder, never from the current folder.
std::string HelpFilePath(const std::string& helpFileName);
// Hands the help file to the viewer and returns without waiting for it.
TRunResult ShowHelpContents(const std::string& helpFileName);
