#pragma once
// The one narrow way from a driver to the window: the status log, event processing, the warning
// switches, the setup and information dialogs, a message box and a question. The main window
// implements it; without a window a silent host stands in.

#include <cstdint>
#include <string>
#include <vector>

// The intelligent programmer's link on the parallel port, as LinkState holds it; every other link
// selects ports by position.
constexpr int ParallelLink = 2;

// What the programmer setup dialog shows and returns.
struct TSetupValues {
    std::vector<std::string> Ports; // "LPT1" .. "LPTn", or the simulated cable
    int PortIndex = 0;              // selected entry, -1 for none
    int SpeedIndex = 0;             // 0 fastest .. 7 slowest
    std::uint32_t ResetDelay = 0;   // milliseconds
    bool SkipBlankEEPROM = false;
    std::uint32_t FlashTime = 0; // delay overrides; 0 = the built-in delay
    std::uint32_t EEPROMTime = 0;
    std::uint32_t DefaultFlashTime = 0; // what the driver waits where an override is 0
    std::uint32_t DefaultEEPROMTime = 0;
    int LinkState = 0; // ParallelLink: the intelligent programmer's link, ports chosen by name
};

class TDriverHost {
public:
    virtual ~TDriverHost() = default;

    virtual void AddLogLine(const std::string& line) = 0;
    virtual void ClearLog() = 0;
    // Lets the window repaint and take the Abort button while a driver works.
    virtual void ProcessMessages() = 0;

    virtual bool FuseWarnings() const = 0;
    virtual void SetFuseWarnings(bool on) = 0;
    virtual bool PopUpWarnings() const = 0;
    virtual void SetPopUpWarnings(bool on) = 0;

    // Shows the setup dialog over `values`; true on Ok, with `values` holding the entries.
    virtual bool RunSetupDialog(TSetupValues& values) = 0;
    virtual void ShowInformation(const std::string& softwareRevision, const std::string& firmwareRevision,
                                 const std::vector<std::string>& lines) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No, No the default; true on Yes.
    virtual bool Question(const std::string& text) = 0;
};

// The host every driver talks to; a silent one until the window installs itself.
TDriverHost& DriverHost();
// Installs `host` (not owned); nullptr restores the silent host.
void SetDriverHost(TDriverHost* host);
