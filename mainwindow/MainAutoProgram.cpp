// Auto program: one key runs the steps chosen in the options dialog, always in the same order, each
// through its ordinary command, inside one outer frame whose end reports the run count and the time
// the steps took together.

#include "mainwindow/Main.h"

#include "dialogs/Autoprogd.h"
#include "dialogs/HexWindow.h"
#include "dialogs/SerialBytes.h"
#include "dialogs/SerialNumbers.h"
#include "platform/Clock.h"

#include <iterator>

namespace {

struct TAutoStepRow {
    TAutoStep Step;
    bool NeedsEEPROM; // skipped on a device without EEPROM
    void (TMain::*Run)();
};

} // namespace

void TMain::AutoProgramExecute() {
    FAccumulateTime = true;
    FReportTotalTime = false;
    if (FAutoRunning) return;
    FAutoRunning = true;
    FRunAborted = false;
    FStepRefused = false;
    // The total holds this run's steps only, whatever an earlier failed run left in it.
    FTotalSeconds = 0;
    bool completed = false;
    try {
        StartOp("Auto Programming Device", "");
        TAutoProgramDialog choice(Settings, this);
        choice.LoadChoice(Settings);
        ++FRunCount;
        bool anyChecked = false;
        for (int step = 0; step < AutoProgramStepCount; ++step)
            anyChecked = anyChecked || choice.Checked(step);
        if (!anyChecked) {
            const TDevice* device = Project ? Project->Device() : nullptr;
            // The steps run as the user leaves them, whether or not the dialog was closed with OK.
            choice.Execute(DeviceHasMemory(false), device && device->FlashPageSize == 0, Settings);
        }
        completed = RunAutoSteps(choice);
    } catch (...) {
        EndFailedRun();
        throw;
    }
    if (!completed) {
        EndFailedRun();
        // The refusing step has shown its error; the window only returns to idle.
        EndOp("", "");
        return;
    }
    FAutoRunning = false;
    FAccumulateTime = false;
    FReportTotalTime = true;
    Clock().SleepMs(1);
    EndOp("Auto Program: Complete (" + std::to_string(FRunCount) + " devices programmed this session", "");
    FReportTotalTime = false;
}

// False when a step refused: the run stops there and no completion is reported.
bool TMain::RunAutoSteps(const TAutoProgramDialog& choice) {
    static constexpr TAutoStepRow Steps[] = {
        {as_ReloadFiles, false, &TMain::ReloadFilesStep},
        {as_ProgramFusesFirst, false, &TMain::ProgramFusesExecute},
        {as_ReadEEPROM, true, &TMain::ReadEEPROMExecute},
        {as_EraseDevice, false, &TMain::DeviceEraseExecute},
        {as_CopyCalibration, false, &TMain::CopyCalibrationStep},
        {as_IncrementSerial, false, &TMain::IncrementSerialStep},
        {as_ProgramFlash, false, &TMain::ProgramFlashExecute},
        {as_VerifyFlash, false, &TMain::VerifyFlashExecute},
        {as_ProgramEEPROM, true, &TMain::ProgramEEPROMExecute},
        {as_VerifyEEPROM, true, &TMain::VerifyeepromExecute},
        {as_ProgramFuses, false, &TMain::ProgramFusesExecute},
        {as_ProgramLockbits, false, &TMain::ProgramLockbitsExecute},
        {as_Run, false, &TMain::DeviceRunExecute},
    };
    static_assert(std::size(Steps) == AutoProgramStepCount);
    for (const TAutoStepRow& row : Steps) {
        if (!choice.Checked(row.Step) || (row.NeedsEEPROM && !DeviceHasMemory(false))) continue;
        ThrowIfRunAborted();
        (this->*row.Run)();
        if (FStepRefused) return false;
    }
    ThrowIfRunAborted();
    return true;
}

// A failed run leaves no timing mode behind: later single operations report their own time, and
// the next run's total starts afresh.
void TMain::EndFailedRun() {
    FAutoRunning = false;
    FAccumulateTime = false;
    FReportTotalTime = false;
    FTotalSeconds = 0;
}

// An Abort confirmed during a step that reports no progress would be dropped when the step ends;
// the run still stops before its next step.
void TMain::ThrowIfRunAborted() const {
    if (FRunAborted) throw EAbortOp("Operation Aborted");
}

void TMain::ReloadFilesStep() {
    ReloadFlashExecute();
    if (!FStepRefused) ReloadEEPROMExecute();
}

void TMain::CopyCalibrationStep() {
    CopyCalibrationBytes();
    FlashViewer->repaint();
}

// The form holds the number of the last chip numbered, so the run counts it up before the write.
void TMain::IncrementSerialStep() {
    SerialNum->SetCurrentSerial(SerialNum->CurrentSerial() + 1);
    const TSerialMode mode = SerialNum->Mode();
    const bool refused = mode != sm_Disabled && Project &&
                         !SerialFits((mode == sm_Flash ? Project->FlashBuffer : Project->EEPROMBuffer).Size(),
                                     SerialNum->SerialLocation(), SerialWidth(SerialNum->SizeItem()));
    // The form shows why it writes nothing; the run must not go on to program an unnumbered chip.
    SerialNum->Button2Click();
    FlashViewer->repaint();
    EEPROMViewer->update();
    if (refused) FailOp("Serial Number: Location is not valid", "");
}

void TMain::AutoProgramoptionsExecute() {
    TAutoProgramDialog dialog(Settings, this);
    const bool fuses = DeviceHas(dfWriteLowFuse);
    dialog.SetStepEnabled(as_ProgramFusesFirst, fuses);
    dialog.SetStepEnabled(as_ProgramFuses, fuses);
    dialog.SetStepEnabled(as_CopyCalibration, DeviceHas(dfCalibrationByte | dfCalibrationBytes));
    const TDevice* device = Project ? Project->Device() : nullptr;
    dialog.Execute(DeviceHasMemory(false), device && device->FlashPageSize == 0, Settings);
}
