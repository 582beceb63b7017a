#pragma once
// The window's way out to the desktop: the browser, the help viewer, other programs and the
// keyboard's state. One seam, so that tests open, start and read nothing real.

#include "model/ProcessStart.h"

#include <string>
#include <vector>

class TDesktop {
public:
    virtual ~TDesktop() = default;

    // Hands a web address to the user's browser; false when nothing took it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Opens the help file at its contents and returns without waiting for the viewer.
    virtual TRunResult ShowHelp(const std::string& path) = 0;
    // Starts the program and blocks until it has ended.
    virtual TRunResult RunAndWait(const std::vector<std::string>& argv) = 0;
    // The Shift key is down at this moment, whatever the event queue still holds.
    virtual bool ShiftHeld() = 0;
};

// The seam in use: the real desktop unless a test installed its own.
TDesktop& Desktop();
// Installs `desktop` (not owned); nullptr restores the real desktop.
void SetDesktop(TDesktop* desktop);
