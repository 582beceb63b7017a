#pragma once
// The window as the drivers see it: the status log (which can be made to refuse lines), event
// passes, the two warning switches, a scripted setup dialog, a record of the boxes shown and the
// answer to its questions.

#include "model/Exceptions.h"
#include "programmer/DriverHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TFakeHost : public TDriverHost {
public:
    void AddLogLine(const std::string& line) override {
        if (LogFails) throw Exception("Out of system resources");
        Log.push_back(line);
    }
    void ClearLog() override {
        Log.clear();
        ++Clears;
    }
    void ProcessMessages() override {
        ++MessagePasses;
        if (OnProcessMessages) OnProcessMessages();
    }
    bool FuseWarnings() const override { return Fuse; }
    void SetFuseWarnings(bool on) override { Fuse = on; }
    bool PopUpWarnings() const override { return PopUp; }
    void SetPopUpWarnings(bool on) override { PopUp = on; }
    bool RunSetupDialog(TSetupValues& values) override {
        Shown = values;
        if (Entries) values = *Entries;
        return Ok;
    }
    void ShowInformation(const std::string& software, const std::string& firmware,
                         const std::vector<std::string>& lines) override {
        Information.push_back({software, firmware, lines});
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Question(const std::string& text) override {
        Questions.push_back(text);
        return Yes;
    }

    struct TInformation {
        std::string Software;
        std::string Firmware;
        std::vector<std::string> Lines;
    };

    std::vector<std::string> Log;
    int Clears = 0;
    bool LogFails = false; // the log refuses every line, as a full list does
    long MessagePasses = 0;
    std::function<void()> OnProcessMessages; // what the user does meanwhile
    bool Fuse = false;
    bool PopUp = false;
    std::optional<TSetupValues> Shown;     // what the dialog was opened with
    bool Ok = false;                       // the button that closes it
    std::optional<TSetupValues> Entries;   // what the user leaves in it; nothing: as shown
    std::vector<TInformation> Information; // every information dialog shown
    std::vector<std::string> Messages;     // every message box
    std::vector<std::string> Questions;    // every question asked
    bool Yes = false;                      // the answer to each
};
