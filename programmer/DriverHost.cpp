#include "programmer/DriverHost.h"

namespace {

// Without a window: no log, no dialogs (a setup dialog counts as cancelled, a question as No),
// warnings on.
class TSilentHost : public TDriverHost {
public:
    void AddLogLine(const std::string&) override {}
    void ClearLog() override {}
    void ProcessMessages() override {}
    bool FuseWarnings() const override { return Fuse; }
    void SetFuseWarnings(bool on) override { Fuse = on; }
    bool PopUpWarnings() const override { return PopUp; }
    void SetPopUpWarnings(bool on) override { PopUp = on; }
    bool RunSetupDialog(TSetupValues&) override { return false; }
    void ShowInformation(const std::string&, const std::string&, const std::vector<std::string>&) override {}
    void ShowMessage(const std::string&) override {}
    bool Question(const std::string&) override { return false; }

private:
    bool Fuse = true;
    bool PopUp = true;
};

TSilentHost SilentHost;
TDriverHost* CurrentHost = nullptr;

} // namespace

TDriverHost& DriverHost() {
    return CurrentHost ? *CurrentHost : SilentHost;
}

void SetDriverHost(TDriverHost* host) {
    CurrentHost = host;
}
