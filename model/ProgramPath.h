#pragma once
// Where the running program's file is, found through the kernel rather than the command line or the
// current folder.

#include <string>

// Absolute path of the running program; empty when the system does not tell.
std::string ProgramPath();
// Its folder with a trailing "/"; empty when the path is unknown.
std::string ProgramFolder();
