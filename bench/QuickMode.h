#pragma once
// Every bench takes --quick: its smallest size and a single pass, so that the test script sees it
// still runs. The figures of such a run mean nothing.

#include <cstring>

inline bool QuickMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) return true;
    return false;
}
