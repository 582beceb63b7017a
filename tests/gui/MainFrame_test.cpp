#include "FontScope.h"
#include "WindowRig.h"
#include "mainwindow/ElidedLabel.h"
#include "mainwindow/StatusPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

namespace {

// A programmer whose chip erase is a long operation reporting progress once per step.
class TFakeProgrammer : public TISPProgrammer {
public:
    void ChipErase() override {
        for (int i = 0; i < Steps; ++i) {
            if (OnStep) OnStep(i);
            DoProgress(i, Steps);
            ++StepsDone;
        }
        if (Steps == 0 && OnStep) OnStep(0);
    }
    bool Open() override {
        Calls.push_back("Open");
        return true;
    }
    void Close() override { Calls.push_back("Close"); }
    void ReadSignature(std::string& signature) override {
        Calls.push_back("ReadSignature");
        signature = Signature;
    }
    void ScanECR() override {
        ++Scans;
        if (OnScan) OnScan();
    }

    int Steps = 0;
    int StepsDone = 0;
    std::function<void(int)> OnStep;
    std::function<void()> OnScan;
    int Scans = 0;
    std::string Signature = "1E9702";
    std::vector<std::string> Calls;
};

class MainFrame : public WindowRig {
protected:
    void SetUp() override {
        WindowRig::SetUp();
        Window = std::make_unique<TMain>();
    }

    // Shows the window and lets its deferred start-up run, which stops after the advert here (no
    // hardware is registered); the frame's tests then start from an empty log and status line, with
    // the advert out of the way of the keyboard.
    void ShowWindow() {
        Window->show();
        QCoreApplication::processEvents();
        ASSERT_NE(Window->Form2, nullptr);
        PutAdvertAside();
        Window->ClearStatus1Click();
        Script.Boxes.clear();
        Script.Beeps = 0;
    }

    TFakeProgrammer& InstallProgrammer() {
        auto programmer = std::make_unique<TFakeProgrammer>();
        TFakeProgrammer& fake = *programmer;
        TMain* window = Window.get();
        fake.SetOnProgress([window](std::int32_t position, std::int32_t maximum) {
            window->OperationProgress(position, maximum);
        });
        Window->Programmer = std::move(programmer);
        return fake;
    }

    void AdvanceMs(std::uint64_t ms) { Time.Virtual.Advance(ms * 1000000); }

    void ExpectIdle() const {
        EXPECT_FALSE(Window->Busy());
        EXPECT_EQ(FromQ(Window->RESET->text()), "Reset");
        EXPECT_TRUE(Window->RESET->isEnabled());
        EXPECT_EQ(Window->ResetButton->isEnabled(),
                  Window->findChild<QAction*>("ProgrammerOptions")->isEnabled());
        EXPECT_TRUE(Window->DeviceSelector->isEnabled());
        EXPECT_TRUE(Window->HardwareSelector->isEnabled());
        EXPECT_EQ(FromQ(Window->LMDProgress1->format()), "Ready...");
        EXPECT_EQ(Window->LMDProgress1->value(), 0);
    }
};

} // namespace

TEST_F(MainFrame, StatusMessagesSplitIntoStatusLineLogAndHint) {
    struct TCase {
        std::string Msg;
        TStatusState State;
        std::string Hint;
        std::string Status;
        std::vector<std::string> Log;
        std::string HintLine;
        int Beeps;
    };
    const TCase cases[] = {
        {"Flash: Programming", ss_working, "", "1|Flash: Programming", {"Flash: Programming"}, "HINTS:", 0},
        {"Flash: Read Complete - 00:03",
         ss_done,
         "",
         "0|Flash: Read Complete - 00:03",
         {"Flash: Read Complete - 00:03"},
         "HINTS:",
         0},
        {"Fuses: Read Complete!Fuses=11100001 ",
         ss_done,
         " ",
         "0|Fuses: Read Complete",
         {"Fuses: Read Complete - Fuses=11100001 "},
         "HINT:  ",
         0},
        {"!only the log", ss_done, "", "0|", {}, "HINTS:", 0},
        {"first line\rsecond!line", ss_done, "", "0|first line", {"first line"}, "HINTS:", 0},
        {"Flash Buffer is Empty",
         ss_error,
         "erased",
         "2|Flash Buffer is Empty",
         {"Flash Buffer is Empty"},
         "HINT: erased",
         1},
        {"",
         ss_working,
         "A slower speed has been selected",
         "1|",
         {},
         "HINT: A slower speed has been selected",
         0},
        {"", 0, "", "", {}, "HINTS:", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Msg);
        Window = std::make_unique<TMain>();
        Script.Beeps = 0;
        Window->SetStatusMessage(c.Msg, c.State, c.Hint);
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Log(), c.Log);
        EXPECT_EQ(Hint(), c.HintLine);
        EXPECT_EQ(Script.Beeps, c.Beeps);
        EXPECT_EQ(Window->Timer1->isActive(), c.State == ss_error);
    }
}

TEST_F(MainFrame, AnEmptyHintKeepsThePreviousOne) {
    Window->SetStatusMessage("one", ss_done, "check the cable");
    Window->SetStatusMessage("two", ss_done, "");
    EXPECT_EQ(Hint(), "HINT: check the cable");
    Window->SetStatusMessage("three", ss_done, " ");
    EXPECT_EQ(Hint(), "HINT:  ");
}

TEST_F(MainFrame, EndOpAppendsTheElapsedMinutesAndSeconds) {
    struct TCase {
        std::uint64_t Ms;
        std::string Time;
    };
    const TCase cases[] = {{7000, "00:07"},  {900, "00:00"},     {59999, "00:59"},
                           {60000, "01:00"}, {3725000, "62:05"}, {7385000, "123:05"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Time);
        Window->StartOp("Flash: Programming", "");
        AdvanceMs(c.Ms);
        Window->EndOp("Flash: Programming Complete", " ");
        EXPECT_EQ(Window->StatusText(), "0|Flash: Programming Complete - " + c.Time);
        EXPECT_EQ(Log().back(), "Flash: Programming Complete - " + c.Time);
    }
}

TEST_F(MainFrame, TimingCountsFromTickZeroAndAcrossTheTickWrap) {
    // The virtual clock starts at tick 0: a frame opened there is still timed.
    Window->StartOp("Erase: Erasing Device", "");
    AdvanceMs(7000);
    Window->EndOp("Erase: Complete", "");
    EXPECT_EQ(Window->StatusText(), "0|Erase: Complete - 00:07");

    AdvanceMs((std::uint64_t{1} << 32) - 7000 - 2000); // 2 s before the 32-bit millisecond tick wraps
    Window->StartOp("Erase: Erasing Device", "");
    AdvanceMs(5000);
    Window->EndOp("Erase: Complete", "");
    EXPECT_EQ(Window->StatusText(), "0|Erase: Complete - 00:05");
}

TEST_F(MainFrame, EndOpWithoutAFrameAndWithALogOnlyPart) {
    AdvanceMs(5000);
    Window->EndOp("Status: Operation Complete", "");
    EXPECT_EQ(Window->StatusText(), "0|Status: Operation Complete - 00:00");

    // The time goes on the whole message before the split: the status line shows the first part alone.
    Window->StartOp("Fuses: Reading", "");
    AdvanceMs(7000);
    Window->EndOp("Fuses: Read Complete!Fuses=11100001 ", " ");
    EXPECT_EQ(Window->StatusText(), "0|Fuses: Read Complete");
    EXPECT_EQ(Log().back(), "Fuses: Read Complete - Fuses=11100001  - 00:07");

    // An empty message closes the frame silently and leaves the hint.
    const std::size_t lines = Log().size();
    Window->StartOp("Flash: Reading", "");
    Window->EndOp("", "");
    EXPECT_EQ(Log().size(), lines + 1);
    EXPECT_EQ(Window->StatusText(), "1|Flash: Reading");
    EXPECT_EQ(Hint(), "HINT:  ");
}

TEST_F(MainFrame, FrameDrivesBusyStateControlsAndProgressBar) {
    EXPECT_FALSE(Window->HardwareSelector->isEnabled()); // until the first frame ends
    Window->StartProgressOp("Flash: Programming");
    EXPECT_TRUE(Window->Busy());
    EXPECT_EQ(FromQ(Window->RESET->text()), "Abort");
    EXPECT_TRUE(Window->RESET->isEnabled());
    EXPECT_FALSE(Window->ResetButton->isEnabled());
    EXPECT_FALSE(Window->DeviceSelector->isEnabled());
    EXPECT_FALSE(Window->Timer1->isActive());
    EXPECT_EQ(Window->LMDProgress1->maximum(), 1);
    EXPECT_EQ(FromQ(Window->LMDProgress1->format()), "%p%");

    Window->OperationProgress(40, 100);
    EXPECT_EQ(Window->LMDProgress1->maximum(), 100);
    EXPECT_EQ(Window->LMDProgress1->value(), 40);
    Window->OperationProgress(-1, 100);
    Window->OperationProgress(70, -1);
    EXPECT_EQ(Window->LMDProgress1->value(), 40);

    Window->EndOp("Flash: Programming Complete", " ");
    ExpectIdle();
    EXPECT_TRUE(Window->Timer1->isActive());
}

TEST_F(MainFrame, FailOpShowsTheErrorAndPopsUpWhenAsked) {
    Window->StartOp("Flash: Programming", "");
    Window->FailOp("Flash Buffer is Empty", "The flash buffer contains all FFh values");
    EXPECT_EQ(Window->StatusText(), "2|Flash Buffer is Empty");
    EXPECT_EQ(Hint(), "HINT: The flash buffer contains all FFh values");
    EXPECT_EQ(Script.Beeps, 1);
    EXPECT_TRUE(Window->Timer1->isActive());
    EXPECT_TRUE(Script.Boxes.empty());
    ExpectIdle();

    Window->PopUpWarnings1->setChecked(true);
    Window->FailOp("Bad data!detail\rmore", "");
    EXPECT_EQ(Window->StatusText(), "2|Bad data");
    ASSERT_EQ(Script.Boxes.size(), 1u);
    // The detail after the "!" is the log's; the lines after the first stay the box's.
    EXPECT_EQ(Script.Boxes[0].Text, "Bad data\rmore");
    EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::Information);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Flash: Programming", "Flash Buffer is Empty", "Bad data - detail"}));
}

TEST_F(MainFrame, FailuresAreReportedByTheirClass) {
    const std::string verifyHint =
        "HINT: Verification can fail if your target is running slowly, you can change "
        "the programming speed from the setup screen";
    struct TCase {
        std::function<void()> Raise;
        std::string Status;
        std::string HintLine;
        std::optional<std::string> ErrorBox;
    };
    const TCase cases[] = {
        {[] { throw EISPException("Dongle was not detected", "HALVEX", "Check the cable"); },
         "2|HALVEX: Dongle was not detected",
         "HINT: Check the cable",
         {}},
        {[] { throw EISPException("Address out of range", "", "not shown"); },
         "2|Address out of range",
         "HINTS:",
         {}},
        {[] { throw EAbortOp("Operation Aborted"); }, "2|Operation Cancelled by user", "HINTS:", {}},
        {[] { throw EVerifyError("Verify failed at 000010h"); },
         "2|Verify failed at 000010h",
         verifyHint,
         {}},
        {[] { throw ETargetNotFound("Target not responding"); }, "2|Target not responding", "HINTS:", {}},
        {[] { throw EFirmwareMisMatch("Firmware 0300"); }, "2|Firmware Update Required", "HINTS:", {}},
        {[] { throw EBadPort("Bad Port"); }, "2|Error: Bad Port", "HINTS:", "Bad Port."},
        {[] { throw EBadCheckSum("Bad checksum."); }, "2|Error: Bad checksum.", "HINTS:", "Bad checksum."},
        {[] { throw EAbstractError(); }, "2|Error: Abstract Error", "HINTS:", "Abstract Error."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        Window = std::make_unique<TMain>();
        Script.Boxes.clear();
        Script.Beeps = 0;
        Window->Dispatch([&] {
            Window->StartOp("Flash: Programming", "");
            c.Raise();
        });
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Hint(), c.HintLine);
        EXPECT_EQ(Log().back(), c.Status.substr(2));
        EXPECT_EQ(Script.Beeps, 1);
        if (c.ErrorBox) {
            ASSERT_EQ(Script.Boxes.size(), 1u);
            EXPECT_EQ(Script.Boxes[0].Text, *c.ErrorBox);
            EXPECT_EQ(Script.Boxes[0].Caption, "Halvex");
            EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::Error);
        } else {
            EXPECT_TRUE(Script.Boxes.empty());
        }
        ExpectIdle();
    }
}

TEST_F(MainFrame, ASilentAbortClosesTheFrameWithoutReport) {
    Window->Dispatch([&] {
        Window->StartOp("Changing ISP Options", "");
        throw EAbort("Cancelled");
    });
    ExpectIdle();
    EXPECT_EQ(Script.Beeps, 0);
    EXPECT_TRUE(Script.Boxes.empty());
}

TEST_F(MainFrame, AbortConfirmedDuringALongOperationCancelsIt) {
    TFakeProgrammer& fake = InstallProgrammer();
    fake.Steps = 1000;
    // The user presses Abort while the erase runs; the click arrives through event processing.
    fake.OnStep = [&](int step) {
        if (step == 10) QMetaObject::invokeMethod(Window->RESET, "click", Qt::QueuedConnection);
    };
    Script.Answers = {true};
    Window->Dispatch([&] {
        Window->StartProgressOp("Erase: Erasing Device");
        Window->Programmer->ChipErase();
        Window->EndOp("Erase: Complete", " ");
    });
    EXPECT_EQ(Script.Questions, std::vector<std::string>{"Are you sure you want to cancel the operation?"});
    EXPECT_LT(fake.StepsDone, 20);
    EXPECT_EQ(Window->StatusText(), "2|Operation Cancelled by user");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Erase: Erasing Device", "Operation Cancelled by user"}));
    ExpectIdle();
    EXPECT_TRUE(Window->CanOperate());
}

// The status line and the pop-up warning say the cancel alone; whether a write had already reached
// the chip goes to the log.
TEST_F(MainFrame, AnAbortSaysOnTheLogOnlyWhetherAWriteHadGoneOut) {
    const struct {
        bool WriteSent;
        const char* LogLine;
        const char* Box;
    } cases[] = {
        {false, "Operation Cancelled by user", "Operation Cancelled by user"},
        {true, "Operation Cancelled by user - the write had already gone to the chip",
         "Operation Cancelled by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LogLine);
        Window = std::make_unique<TMain>();
        Window->PopUpWarnings1->setChecked(true);
        TFakeProgrammer& fake = InstallProgrammer();
        fake.Steps = 100;
        fake.OnStep = [&](int step) {
            if (step == 5) fake.WriteSent = c.WriteSent;
            if (step == 10) QMetaObject::invokeMethod(Window->RESET, "click", Qt::QueuedConnection);
        };
        Script.Answers = {true};
        Script.Boxes.clear();
        Window->Dispatch([&] {
            Window->StartProgressOp("Erase: Erasing Device");
            Window->Programmer->ChipErase();
            Window->EndOp("Erase: Complete", " ");
        });
        EXPECT_EQ(Window->StatusText(), "2|Operation Cancelled by user");
        EXPECT_EQ(FromQ(Window->StatusPanel->toolTip()), "Operation Cancelled by user");
        EXPECT_EQ(LastLog(), c.LogLine);
        ASSERT_EQ(Script.Boxes.size(), 1u);
        EXPECT_EQ(Script.Boxes[0].Text, c.Box);
        ExpectIdle();
    }
}

TEST_F(MainFrame, AbortRefusedOrWithoutProgressLetsTheOperationFinish) {
    TFakeProgrammer& fake = InstallProgrammer();
    fake.Steps = 50;
    fake.OnStep = [&](int step) {
        if (step == 10) Window->RESET->click();
    };
    Script.Answers = {false};
    Window->Dispatch([&] {
        Window->StartProgressOp("Erase: Erasing Device");
        Window->Programmer->ChipErase();
        Window->EndOp("Erase: Complete", " ");
    });
    EXPECT_EQ(fake.StepsDone, 50);
    EXPECT_EQ(Window->StatusText(), "0|Erase: Complete - 00:00");

    // No progress report follows the confirmed request: the erase ends normally and the request is dropped.
    fake.Steps = 0;
    fake.OnStep = [&](int) { Window->RESET->click(); };
    Script.Answers = {true};
    Window->Dispatch([&] {
        Window->StartOp("Erase: Erasing Device", "");
        Window->Programmer->ChipErase();
        Window->EndOp("Erase: Complete", " ");
    });
    EXPECT_EQ(Window->StatusText(), "0|Erase: Complete - 00:00");
    Window->OperationProgress(-1, -1); // would raise if the request had survived
    EXPECT_EQ(Script.Questions.size(), 2u);
}

TEST_F(MainFrame, ProgressWithMinusOneStillHonoursAbort) {
    Window->StartProgressOp("Flash: Reading");
    Script.Answers = {true};
    Window->RESET->click();
    EXPECT_THROW(Window->OperationProgress(-1, 100), EAbortOp);
    EXPECT_EQ(Window->LMDProgress1->maximum(), 1);
}

TEST_F(MainFrame, ResetWhileIdleReconnectsAndNamesTheDevice) {
    TFakeProgrammer& fake = InstallProgrammer();
    AdvanceMs(1);
    Window->RESET->click();
    EXPECT_EQ(fake.Calls, (std::vector<std::string>{"Close", "Open", "ReadSignature"}));
    EXPECT_EQ(Log().front(), "Reset: Resetting ISP");
    EXPECT_EQ(Window->StatusText(),
              "0|ISP Initialized; Detected Device: ATmega128 with Signature: 1E9702 - 00:00");
    EXPECT_EQ(Hint(),
              "HINT: If the device signatures are incorrect please check the device selected, lockbits or "
              "speed in setup screen");
    EXPECT_TRUE(Script.Questions.empty());
}

TEST_F(MainFrame, DeviceNamesFromSignatures) {
    EXPECT_EQ(Window->DeviceNameFromSignature("1E9702"), "ATmega128");
    EXPECT_EQ(Window->DeviceNameFromSignature("9702"), "ATmega128"); // a part of the list is enough
    EXPECT_EQ(Window->DeviceNameFromSignature("1e9702"), "Unknown");
    EXPECT_EQ(Window->DeviceNameFromSignature("FFFFFF"), "Unknown");
    EXPECT_EQ(Window->DeviceNameFromSignature(""), "Unknown");
}

TEST_F(MainFrame, PortModeScanShortcutOnlyWhenIdle) {
    TFakeProgrammer& fake = InstallProgrammer();
    ShowWindow();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    bool busyDuringScan = false;
    fake.OnScan = [&] { busyDuringScan = Window->Busy() && !Window->CanOperate(); };

    QTest::keyClick(Window->ListBox1, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fake.Scans, 1);
    EXPECT_TRUE(busyDuringScan);
    EXPECT_FALSE(Window->Busy());

    // The shortcut's update runs first: inside a running operation the scan is refused.
    Window->StartOp("Flash: Programming", "");
    QTest::keyClick(Window->ListBox1, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fake.Scans, 1);
    Window->EndOp("", "");
    QTest::keyClick(Window->ListBox1, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fake.Scans, 2);
}

TEST_F(MainFrame, CtrlAResetsWhenIdleAndAsksToAbortWhenBusy) {
    TFakeProgrammer& fake = InstallProgrammer();
    ShowWindow();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fake.Calls.size(), 3u);

    Window->StartOp("Flash: Programming", "");
    QTest::keyClick(Window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Script.Questions.size(), 1u);
    EXPECT_EQ(fake.Calls.size(), 3u);
    Window->EndOp("", "");
}

TEST_F(MainFrame, AFailureOfAnotherCommandDoesNotEndTheRunningFrame) {
    Window->StartOp("Flash: Programming", "");
    Window->Dispatch([] { throw EBadPort("Bad Port"); });
    EXPECT_TRUE(Window->Busy());
    EXPECT_EQ(Window->StatusText(), "1|Flash: Programming");
    // The box does not wait: the running operation goes on while it is open.
    EXPECT_TRUE(Script.Boxes.empty());
    ASSERT_EQ(Script.Notices.size(), 1u);
    EXPECT_EQ(Script.Notices[0].Text, "Bad Port.");
    Window->EndOp("", "");
}

TEST_F(MainFrame, ClearStatusEmptiesLogAndLineButKeepsTheHint) {
    Window->FailOp("Flash Buffer is Empty", "erased");
    Window->ClearStatus1Click();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Window->StatusText(), "");
    EXPECT_FALSE(Window->Timer1->isActive());
    EXPECT_EQ(Hint(), "HINT: erased");
}

TEST_F(MainFrame, SaveStatusWritesEveryLineWithCrLf) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mainframe_test_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "status.log";
    Window->AddLogLine("Flash: Programming");
    Window->AddLogLine("Flash: Programming Complete - 00:07");

    Window->SaveStatus1Click(); // cancelled
    ASSERT_TRUE(Script.SaveAsked);
    EXPECT_EQ(Script.SaveAsked->FileName, "status.log");
    EXPECT_EQ(Script.SaveAsked->Filter, "Log file|*.log");
    EXPECT_EQ(Script.SaveAsked->DefaultExt, "log");
    EXPECT_FALSE(std::filesystem::exists(file));

    // A file that only happens to be named like a temporary one stays as it is.
    const std::filesystem::path bystander = folder / "status.log.tmp";
    { std::ofstream(bystander, std::ios::binary) << "not ours"; }
    Script.SaveAnswer = file.string();
    Window->SaveStatus1Click();
    const auto textOf = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(textOf(file), "Flash: Programming\r\nFlash: Programming Complete - 00:07\r\n");
    EXPECT_EQ(textOf(bystander), "not ours");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);

    // A place that cannot be written: the error is reported and nothing is left behind.
    Script.SaveAnswer = (folder / "missing" / "status.log").string();
    Window->Dispatch([&] { Window->SaveStatus1Click(); });
    EXPECT_EQ(Window->StatusText(),
              "2|Error: Cannot write \"" + *Script.SaveAnswer + "\": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    std::filesystem::remove_all(folder);
}

TEST_F(MainFrame, ShowingTheStatusPageSelectsTheLastLine) {
    Window->PageControl1->setCurrentWidget(Window->StatusSheet);
    EXPECT_EQ(Window->ListBox1->currentRow(), -1);
    Window->PageControl1->setCurrentWidget(Window->FlashTab);
    Window->AddLogLine("one");
    Window->AddLogLine("two");
    Window->PageControl1->setCurrentWidget(Window->StatusSheet);
    EXPECT_EQ(Window->ListBox1->currentRow(), 1);
}

// The status line and the hint line take the width the window gives them: a line that does not fit
// is cut with an ellipsis and stands whole in the tool tip and the log.
TEST_F(MainFrame, StatusAndHintLinesFollowTheWindowsWidth) {
    ShowWindow();
    std::string line = "Flash: Programming Complete";
    while (line.size() < 300)
        line += " and more";
    const std::string hint = "HINT: " + line;
    Window->SetStatusMessage(line, ss_done, line);
    EXPECT_EQ(LastLog(), line);
    EXPECT_EQ(FromQ(Window->StatusPanel->toolTip()), line);
    EXPECT_EQ(FromQ(Window->HintLabel->toolTip()), hint);

    const QString ellipsis(QChar(0x2026));
    for (const auto& [width, whole] : {std::pair{3000, true}, std::pair{640, false}}) {
        Window->resize(width, 480);
        QCoreApplication::processEvents();
        const TStatusPanel& panel = *Window->StatusPanel;
        EXPECT_GT(panel.width(), Window->width() / 2) << width;
        for (const auto& [shown, text, room] :
             {std::tuple{panel.ShownLine(), ToQ(line), panel.width() - panel.TextLeft()},
              std::tuple{Window->HintLabel->ShownLine(), ToQ(hint),
                         Window->HintLabel->contentsRect().width()}}) {
            EXPECT_LE(panel.fontMetrics().horizontalAdvance(shown), room) << width;
            if (whole) {
                EXPECT_EQ(shown, text) << width;
            } else {
                EXPECT_TRUE(shown.endsWith(ellipsis)) << FromQ(shown);
                EXPECT_TRUE(text.startsWith(shown.chopped(1))) << FromQ(shown);
            }
        }
    }
    // A window as narrow as it goes is not held wider by a long line.
    Window->resize(1, 480);
    QCoreApplication::processEvents();
    EXPECT_LT(Window->width(), Window->StatusPanel->fontMetrics().horizontalAdvance(ToQ(line)) / 2);
}

// What the two lines paint is their cut text: the same pixels as that text given whole.
TEST_F(MainFrame, TheCutStatusAndHintLinesAreWhatIsPainted) {
    ShowWindow();
    std::string line = "Flash: Programming Complete";
    while (line.size() < 300)
        line += " and more";
    Window->SetStatusMessage(line, ss_done, line);
    Window->resize(640, 480);
    QCoreApplication::processEvents();
    TStatusPanel& panel = *Window->StatusPanel;
    TElidedLabel& hint = *Window->HintLabel;
    const QImage panelCut = panel.grab().toImage();
    const QImage hintCut = hint.grab().toImage();
    ASSERT_NE(panel.ShownLine(), ToQ(line));
    panel.SetLine(panel.ShownLine());
    hint.SetLine(hint.ShownLine());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.grab().toImage(), panelCut);
    EXPECT_EQ(hint.grab().toImage(), hintCut);
}

// The bar is as tall as its progress bar needs, however large the font.
TEST_F(MainFrame, TheStatusBarShowsItsProgressBarWhole) {
    for (const double scale : FontScales) {
        const TFontScope font(scale);
        Window = std::make_unique<TMain>();
        Window->show();
        QCoreApplication::processEvents();
        EXPECT_GE(Window->LMDStatusBar1->height(), 21) << scale;
        EXPECT_GE(Window->LMDProgress1->height(), Window->LMDProgress1->sizeHint().height()) << scale;
        EXPECT_GE(Window->HintLabel->height(), Window->HintLabel->fontMetrics().height()) << scale;
        Window->hide();
    }
}

TEST_F(MainFrame, StatusDotColoursAndBlink) {
    ShowWindow();
    const auto dot = [&] {
        const QImage image = Window->StatusPanel->grab().toImage();
        const int top = (image.height() / image.devicePixelRatio() - 12) / 2;
        const QPointF centre(4 + 6, top + 6);
        return QColor(image.pixel((centre * image.devicePixelRatio()).toPoint()));
    };
    Window->SetStatusMessage("Flash: Programming Complete", ss_done, "");
    EXPECT_EQ(dot(), QColor(0, 255, 64));
    Window->SetStatusMessage("Flash: Programming", ss_working, "");
    EXPECT_EQ(dot(), QColor(255, 128, 0));
    Window->SetStatusMessage("Flash Buffer is Empty", ss_error, "");
    EXPECT_EQ(dot(), QColor(0, 0, 0));
    QMetaObject::invokeMethod(Window->Timer1, "timeout");
    EXPECT_EQ(dot(), QColor(255, 0, 0));
    QMetaObject::invokeMethod(Window->Timer1, "timeout");
    EXPECT_EQ(dot(), QColor(0, 0, 0));
}

TEST_F(MainFrame, TheWindowIsTheDriversHost) {
    EXPECT_EQ(&DriverHost(), Window.get());
    DriverHost().AddLogLine("Verify error at 000010h");
    EXPECT_EQ(Log(), std::vector<std::string>{"Verify error at 000010h"});
    EXPECT_TRUE(DriverHost().FuseWarnings());
    EXPECT_FALSE(DriverHost().PopUpWarnings());
    Window->PopUpWarnings1->trigger();
    EXPECT_TRUE(DriverHost().PopUpWarnings());
    DriverHost().SetFuseWarnings(false);
    EXPECT_FALSE(Window->FuseWarnings1->isChecked());
    DriverHost().ClearLog();
    EXPECT_TRUE(Log().empty());
    // The setup dialog, cancelled by closing it: nothing comes back.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    TSetupValues values;
    values.Ports = {"LPT1"};
    EXPECT_FALSE(DriverHost().RunSetupDialog(values));
    Window.reset();
    EXPECT_NE(&DriverHost(), nullptr);
    DriverHost().AddLogLine("no window"); // the silent host again
}

TEST_F(MainFrame, MenusComeFromTheCommandTable) {
    QStringList bar;
    for (QAction* item : Window->menuBar()->actions())
        bar << item->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&View", "&Device", "Serial Numbers", "Support", "&Help"}));
    QStringList popup;
    for (QAction* item : Window->PopupMenu2->actions())
        popup << item->text();
    EXPECT_EQ(popup, (QStringList{"&Clear Status", "Save Status"}));
    const auto* exit = Window->findChild<QAction*>("FileExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_EQ(Window->findChild<QAction*>("ResetIt")->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(Window->findChild<QAction*>("JvApplicationHotKey1")->shortcutContext(),
              Qt::ApplicationShortcut);
}

TEST_F(MainFrame, ExitIsRefusedWhileAnOperationRuns) {
    ShowWindow();
    Window->StartOp("Flash: Programming", "");
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    Window->findChild<QAction*>("FileExit")->trigger();
    // Neither refusal waits for the user: the operation goes on while the box is open.
    EXPECT_TRUE(Script.Boxes.empty());
    ASSERT_EQ(Script.Notices.size(), 2u);
    EXPECT_EQ(Script.Notices[0].Text,
              "Can't exit while programming operation in progress\n\rClick Abort then exit");
    EXPECT_EQ(Script.Notices[1].Text, "Can't exit while programming operation in progress");
    Window->EndOp("", "");
    Window->findChild<QAction*>("FileExit")->trigger();
    EXPECT_FALSE(Window->isVisible());
}
