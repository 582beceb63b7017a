#pragma once
// A desktop that records what the window asks of it: no browser opens and nothing is started.

#include "mainwindow/Desktop.h"

#include <functional>
#include <string>
#include <vector>

class TFakeDesktop : public TDesktop {
public:
    TFakeDesktop() { SetDesktop(this); }
    ~TFakeDesktop() override { SetDesktop(nullptr); }
    TFakeDesktop(const TFakeDesktop&) = delete;
    TFakeDesktop& operator=(const TFakeDesktop&) = delete;

    bool OpenUrl(const std::string& url) override {
        Urls.push_back(url);
        return BrowserAnswers;
    }
    TRunResult ShowHelp(const std::string& path) override {
        HelpShown.push_back(path);
        return {true, 0, ""};
    }
    TRunResult RunAndWait(const std::vector<std::string>& argv) override {
        Runs.push_back(argv);
        if (WhileRunning) WhileRunning();
        return Run;
    }
    bool ShiftHeld() override { return Shift; }

    std::vector<std::string> Urls;
    std::vector<std::string> HelpShown;
    std::vector<std::vector<std::string>> Runs;
    std::function<void()> WhileRunning; // what the started program does before it ends
    TRunResult Run{true, 0, ""};
    bool BrowserAnswers = true;
    bool Shift = false;
};
