// The operation frame: start, progress, end and failure of every command, and the mapping of failures
// to status messages.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "mainwindow/StatusPanel.h"
#include "platform/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const char* const VerifyHint =
    "Verification can fail if your target is running slowly, you can change the programming speed from "
    "the setup screen";
const char* const Cancelled = "Operation Cancelled by user";
// The detail follows a "!", so the status line keeps the cancel message alone.
const char* const CancelledAfterWrite = "Operation Cancelled by user!the write had already gone to the chip";

// The box says what the status line says: a detail after a "!" of the first line is the log's. A
// "!" that ends the line is the message's own.
std::string WithoutLogDetail(const std::string& msg) {
    const std::size_t lineEnd = std::min(msg.find('\r'), msg.size());
    const std::size_t bang = msg.find('!');
    if (bang == std::string::npos || bang + 1 >= lineEnd) return msg;
    return msg.substr(0, bang) + msg.substr(lineEnd);
}

std::string TwoDigits(std::int32_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Minutes are not limited to two digits.
std::string TimeText(std::int32_t seconds) {
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

// The standard error box ends its text with a period.
std::string WithPeriod(const std::string& text) {
    return !text.empty() && text.back() == '.' ? text : text + ".";
}

} // namespace

void TMain::SetFrameControlsEnabled(bool enabled) {
    DeviceSelector->setEnabled(enabled);
    HardwareSelector->setEnabled(enabled);
    UpdateSetupButton(enabled);
    // An edit during a transfer would change the buffer under it, unseen by the chip.
    FlashViewer->SetReadOnly(!enabled);
    EEPROMViewer->SetReadOnly(!enabled);
}

void TMain::UpdateSetupButton(bool allowed) {
    ResetButton->setEnabled(allowed && FindAction("ProgrammerOptions")->isEnabled());
}

void TMain::StartOp(const std::string& msg, const std::string& hint) {
    // Cleared before the window works: an Abort confirmed while the frame opens belongs to it.
    FAbortRequested = false;
    if (Programmer) Programmer->ClearAbort();
    // The steps of an auto-program run are one command with the run.
    if (Programmer && !FAutoRunning) Programmer->BeginCommand();
    FBusy = true;
    SetProgressCaption("");
    SetStatusMessage(msg, ss_working, hint);
    SetFrameControlsEnabled(false);
    ProcessMessages();
    RESET->setText("Abort");
    Timer1->stop();
    FStartTick = Clock().TickCount();
    FTickTaken = true;
    ProcessMessages();
    StatusPanel->repaint();
}

void TMain::StartProgressOp(const std::string& msg) {
    StartOp(msg, "");
    LMDProgress1->setValue(0);
    SetProgressCaption("");
    LMDProgress1->setMaximum(1);
    ProcessMessages();
}

void TMain::EndOp(const std::string& msg, const std::string& hint) {
    // Between the steps of an auto-program run the run goes on: it can still be aborted, and no
    // switch or setup may replace the programmer under it.
    RESET->setText(FAutoRunning ? "Abort" : "Reset");
    FAbortRequested = false;
    LMDProgress1->setValue(0);
    SetProgressCaption("Ready...");
    if (Programmer) Programmer->ClearAbort();
    if (Programmer && !FAutoRunning) Programmer->EndCommand();
    SetFrameControlsEnabled(!FAutoRunning);
    FBusy = false;
    if (FTickTaken) {
        const std::uint32_t elapsedMs = Clock().TickCount() - FStartTick;
        FElapsedSeconds += static_cast<std::int32_t>(elapsedMs / 1000);
        FStartTick = 0;
        FTickTaken = false;
    }
    const std::string time = TimeText(FReportTotalTime ? FTotalSeconds : FElapsedSeconds);
    if (FReportTotalTime) FTotalSeconds = 0;
    if (!msg.empty()) SetStatusMessage(msg + " - " + time, ss_done, hint);
    Timer1->start();
    StatusPanel->repaint();
    if (FAccumulateTime)
        FTotalSeconds += FElapsedSeconds;
    else
        FElapsedSeconds = 0;
    if (FTotalSeconds > 0) FElapsedSeconds = 0;
    RunUpdates();
}

void TMain::FailOp(const std::string& msg, const std::string& hint) {
    ShowFailure(msg, hint);
    if (PopUpWarnings()) Prompts().Message(ProductName, WithoutLogDetail(msg), TBoxIcon::Information);
}

void TMain::ShowFailure(const std::string& msg, const std::string& hint) {
    if (FAutoRunning) FStepRefused = true;
    EndOp("", "");
    SetStatusMessage(msg, ss_error, hint);
}

bool TMain::CanOperate() {
    return !Working() && Programmer != nullptr;
}

void TMain::OperationProgress(std::int32_t position, std::int32_t maximum) {
    if (position != -1 && maximum != -1) {
        if (maximum != LMDProgress1->maximum()) LMDProgress1->setMaximum(maximum);
        LMDProgress1->setValue(position);
    }
    ProcessMessages();
    ThrowIfAbortRequested();
}

void TMain::ThrowIfAbortRequested() const {
    if (FAbortRequested) throw EAbortOp("Operation Aborted");
}

void TMain::CallProgrammer(const std::function<void(TISPProgrammer&)>& call) {
    call(*Programmer);
    ThrowIfAbortRequested();
}

void TMain::AppException(const std::exception& e) {
    RESET->setEnabled(true);
    DeviceSelector->setEnabled(true);
    HardwareSelector->setEnabled(true);
    FBusy = false;
    if (const auto* isp = dynamic_cast<const EISPException*>(&e)) {
        if (!isp->Source.empty())
            FailOp(isp->Source + ": " + isp->Message, isp->Hint);
        else
            FailOp(isp->Message, "");
    } else if (dynamic_cast<const EAbortOp*>(&e)) {
        // The chip keeps what reached it before the Abort; the user must not take it for untouched.
        FailOp(Programmer && Programmer->WriteSent ? CancelledAfterWrite : Cancelled, "");
    } else if (dynamic_cast<const EVerifyError*>(&e)) {
        FailOp(e.what(), VerifyHint);
    } else if (dynamic_cast<const ETargetNotFound*>(&e)) {
        FailOp(e.what(), "");
    } else if (dynamic_cast<const EFirmwareMisMatch*>(&e)) {
        // The offer is the one box this error gets.
        ShowFailure("Firmware Update Required", "");
        OfferFirmwareUpdate();
    } else {
        // The error box has already shown it; a pop-up warning would show it a second time.
        Prompts().Message(ProductName, WithPeriod(e.what()), TBoxIcon::Error);
        ShowFailure(std::string("Error: ") + e.what(), "");
    }
}

void TMain::Dispatch(const std::function<void()>& handler) {
    // A handler reached through the event processing of a running operation is another command: its
    // failure is shown, but must not end the running operation's frame.
    const bool nested = Working();
    try {
        handler();
    } catch (const EAbort&) {
        // Silent, as a cancelled dialog asks; a frame it left open is closed.
        if (FBusy && !nested) EndOp("", "");
    } catch (const std::exception& e) {
        // Once the window has closed, failures get the standard error box only.
        if (nested || !FHandleExceptions)
            ReportBox(ProductName, WithPeriod(e.what()), TBoxIcon::Error);
        else
            AppException(e);
    }
}

void TMain::ReportBox(const std::string& caption, const std::string& text, TBoxIcon icon) {
    if (Working())
        Prompts().Notice(caption, text, icon);
    else
        Prompts().Message(caption, text, icon);
}

void TMain::ResetButtonClick() {
    if (Working()) {
        if (Prompts().Confirm(ProductName, "Are you sure you want to cancel the operation?",
                              TBoxButtons::YesNo, TBoxIcon::Question)) {
            FAbortRequested = true;
            // The driver stops before its next instruction, also where no progress report follows.
            if (Programmer) Programmer->Aborted = true;
            // The whole run stops, also when the running step reports no progress.
            if (FAutoRunning) FRunAborted = true;
        }
        return;
    }
    if (!Programmer) return;
    StartOp("Reset: Resetting ISP", "");
    Programmer->Close();
    Programmer->Open();
    ReportSignature();
}

void TMain::JvApplicationHotKey1HotKey() {
    if (!CanOperate()) return;
    // The scan touches the port outside a frame: busy keeps every other command out meanwhile.
    SetBusy(true);
    Programmer->ScanECR();
    SetBusy(false);
}
