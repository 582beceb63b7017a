#pragma once
// Starting other programs: an argument vector handed to the program as it stands, never a command
// line for a shell to split. A name without "/" is looked up in PATH. The child inherits the
// environment, the current folder and the standard streams.

#include <string>
#include <vector>

struct TRunResult {
    bool Started = false;
    // When started and waited for: the exit status, or 128 + the number of the signal that ended it.
    int ExitCode = 0;
    // When not started: what went wrong, naming the program.
    std::string Error;
};

// Starts the program and blocks until it has ended.
TRunResult RunAndWait(const std::vector<std::string>& argv);
// Starts the program and returns at once; its end is collected in the background.
TRunResult StartProgram(const std::vector<std::string>& argv);
