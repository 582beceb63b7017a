// The auto-program run and the RC calibration copy against a programmer that records its calls: the
// order of the chosen steps, their messages and summed time, how a failing, refusing or aborted step
// ends the run, what stays refused meanwhile, and where the calibration bytes land.

#include "CommandsFixture.h"
#include "RecordingProgrammer.h"
#include "ScriptedPrompts.h"

#include "dialogs/Autoprogd.h"
#include "dialogs/HexEdit.h"
#include "dialogs/HexWindow.h"
#include "dialogs/SerialNumbers.h"
#include "dialogs/interrcf.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

class AutoProgram : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        SetPrompts(&Answers);
    }

    // The window bound to `device` with the recording programmer, idle, its log empty, its flash
    // image not empty.
    TRecordingProgrammer& Use(const std::string& device) {
        CommandsTest::Use(device);
        Window->Project->FlashBuffer.SetValue(0, 0x12);
        Fake->OnCall = [this] { Hook(); };
        return *Fake;
    }

    // The step choice as the options dialog stores it.
    void Choose(std::initializer_list<TAutoStep> steps) {
        Window->Settings.WriteValue("PROJECT", "Version", 2, EnvironmentGroup);
        for (int step = 0; step < AutoProgramStepCount; ++step)
            Window->Settings.WriteValue("AUTOPROGRAM", std::to_string(step),
                                        std::find(steps.begin(), steps.end(), step) != steps.end(),
                                        EnvironmentGroup);
    }
    void StoreLocation(int mode, int location) {
        Window->Settings.WriteValue("Calibration", "Located", mode, ProjectGroup);
        Window->Settings.WriteValue("Calibration", "Location", location, ProjectGroup);
    }

    // F5, through the action as the key runs it.
    void Run() {
        Window->Dispatch([this] { Trigger("AutoProgram"); });
    }

    // Runs after every programmer call: the time the call takes, then the test's own action.
    void Hook() {
        const std::string call = Fake->Calls.back();
        const std::string name = call.substr(0, call.find(' '));
        if (const auto time = Took.find(name); time != Took.end()) Clock().SleepMs(time->second);
        if (During) During(name);
    }

    // The calls by name, without their values.
    Calls Names() const {
        Calls names;
        for (const std::string& call : Fake->Calls)
            names.push_back(call.substr(0, call.find(' ')));
        return names;
    }

    bool Completed() const {
        for (const std::string& line : Log())
            if (line.rfind("Auto Program: Complete", 0) == 0) return true;
        return false;
    }

    // The next modal dialog of class T is handed to `answer` once it is up. The frame processes
    // events before a dialog opens, so the test keeps looking until it finds one.
    template <class T> void WhenShown(std::function<void(T&)> answer) {
        Waiting = std::make_unique<QTimer>();
        QObject::connect(Waiting.get(), &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            Waiting->stop();
            ++DialogsSeen;
            answer(*dialog);
        });
        Waiting->start(1);
    }

    std::vector<std::uint8_t> Bytes(const THexList& buffer, std::uint32_t from, std::uint32_t count) const {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t a = from; a < from + count; ++a)
            bytes.push_back(buffer.GetValue(a));
        return bytes;
    }

    TScriptedPrompts Answers;
    std::map<std::string, std::uint32_t> Took; // milliseconds per call name
    std::function<void(const std::string&)> During;
    int DialogsSeen = 0;
    std::unique_ptr<QTimer> Waiting;
};

TEST_F(AutoProgram, StepsRunInTheirFixedOrderWhateverWasChosen) {
    const struct {
        const char* Device;
        std::initializer_list<TAutoStep> Steps;
        Calls Expected;
    } cases[] = {
        {"ATmega8",
         {as_Run, as_VerifyEEPROM, as_ProgramEEPROM, as_VerifyFlash, as_ProgramFlash, as_EraseDevice},
         {"ChipErase", "ProgramFlash", "VerifyFlash", "ProgramEEPROM", "VerifyEEPROM", "RunTarget"}},
        {"ATmega8",
         {as_ReloadFiles, as_ProgramFusesFirst, as_ReadEEPROM, as_EraseDevice, as_CopyCalibration,
          as_IncrementSerial, as_ProgramFlash, as_VerifyFlash, as_ProgramEEPROM, as_VerifyEEPROM,
          as_ProgramFuses, as_ProgramLockbits, as_Run},
         {"ProgramFuses", "ProgramHighFuses", "ReadEEPROM", "ChipErase", "ReadCalibrationBytes",
          "ProgramFlash", "VerifyFlash", "ProgramEEPROM", "VerifyEEPROM", "ProgramFuses", "ProgramHighFuses",
          "ProgramLockBits", "RunTarget"}},
        // Steps the device cannot perform keep their own guards: no fuses, no calibration byte.
        {"AT90S1200",
         {as_ProgramFusesFirst, as_CopyCalibration, as_ProgramFlash, as_ProgramFuses, as_ProgramLockbits},
         {"ProgramFlash", "ProgramLockBits"}},
    };
    for (const auto& c : cases) {
        Use(c.Device);
        StoreLocation(1, 0x1FFF);
        Choose(c.Steps);
        Run();
        EXPECT_EQ(Names(), c.Expected) << c.Device;
        EXPECT_TRUE(Completed()) << c.Device;
    }
    EXPECT_EQ(Window->RunCount(), 3);
    EXPECT_EQ(Log().front(), "Auto Programming Device");
    EXPECT_EQ(LastLog(), "Auto Program: Complete (3 devices programmed this session - 00:00");
}

TEST_F(AutoProgram, EachStepReportsItsOwnTimeAndTheRunTheirWholeSecondsSummed) {
    Use("ATmega8");
    Choose({as_EraseDevice, as_ProgramFlash, as_VerifyFlash});
    Took = {{"ChipErase", 2500}, {"ProgramFlash", 3700}, {"VerifyFlash", 1900}};
    Clock().SleepMs(5000); // before the run: not counted
    Run();
    EXPECT_EQ(Log(), (Calls{"Auto Programming Device", "Erase: Erasing Device", "Erase: Complete - 00:02",
                            "Flash: Programming", "Flash: Programming Complete - 00:03", "Flash: Verifying",
                            "Flash: Verify Complete - 00:01",
                            "Auto Program: Complete (1 devices programmed this session - 00:06"}));

    // A single command afterwards reports its own time; the next run sums afresh.
    Window->ClearStatus1Click();
    Trigger("DeviceErase");
    EXPECT_EQ(LastLog(), "Erase: Complete - 00:02");
    Run();
    EXPECT_EQ(LastLog(), "Auto Program: Complete (2 devices programmed this session - 00:06");
}

TEST_F(AutoProgram, AFailingStepEndsTheRunWithItsErrorAndTheNextRunStartsAfresh) {
    Use("ATmega8");
    Choose({as_EraseDevice, as_ProgramFlash, as_VerifyFlash, as_ProgramEEPROM, as_Run});
    Took = {{"ChipErase", 4000}};
    During = [](const std::string& call) {
        if (call == "VerifyFlash") throw EVerifyError("Verify failed at address 00000000");
    };
    Run();
    EXPECT_EQ(Names(), (Calls{"ChipErase", "ProgramFlash", "VerifyFlash"}));
    EXPECT_EQ(LastLog(), "Verify failed at address 00000000");
    EXPECT_EQ(Window->StatusText(), "2|Verify failed at address 00000000");
    EXPECT_FALSE(Completed());
    EXPECT_FALSE(Window->Busy());
    EXPECT_EQ(FromQ(Window->RESET->text()), "Reset");
    EXPECT_TRUE(Window->DeviceSelector->isEnabled());

    // Nothing of the failed run is left in the next run's total, and the counter counts both.
    During = nullptr;
    Took = {{"ChipErase", 1000}};
    Fake->Calls.clear();
    Run();
    EXPECT_EQ(Names(), (Calls{"ChipErase", "ProgramFlash", "VerifyFlash", "ProgramEEPROM", "RunTarget"}));
    EXPECT_EQ(LastLog(), "Auto Program: Complete (2 devices programmed this session - 00:01");
}

TEST_F(AutoProgram, ARefusingStepEndsTheRunWithoutACompletion) {
    Use("ATmega8");
    Window->Project->FlashBuffer.Clear();
    Choose({as_EraseDevice, as_ProgramFlash, as_VerifyFlash, as_Run});
    Run();
    EXPECT_EQ(Names(), Calls{"ChipErase"});
    EXPECT_EQ(Window->StatusText(), "2|Flash Buffer is Empty");
    EXPECT_FALSE(Completed());
    EXPECT_TRUE(Action("AutoProgram")->isEnabled());
    EXPECT_EQ(FromQ(Window->RESET->text()), "Reset");
    EXPECT_TRUE(Window->DeviceSelector->isEnabled());
}

TEST_F(AutoProgram, AbortStopsTheWholeRun) {
    // During a step without progress reports the step completes, and no further step runs; during
    // one with progress reports the step stops at its next report.
    const struct {
        const char* AbortIn;
        Calls Expected;
        const char* StepLog; // the aborted step's own line, when it got to one
    } cases[] = {
        {"ChipErase", {"ChipErase"}, "Erase: Complete - 00:00"},
        {"ProgramFlash", {"ChipErase", "ProgramFlash"}, "Flash: Programming"},
    };
    for (const auto& c : cases) {
        Use("ATmega8");
        Choose({as_EraseDevice, as_ProgramFlash, as_VerifyFlash, as_Run});
        Answers.Answers = {true};
        During = [&](const std::string& call) {
            if (call != c.AbortIn) return;
            Window->ResetButtonClick();
            if (call == "ProgramFlash") Fake->DoProgress(1, 10);
        };
        Run();
        EXPECT_EQ(Names(), c.Expected) << c.AbortIn;
        EXPECT_EQ(LastLog(), "Operation Cancelled by user") << c.AbortIn;
        const Calls log = Log();
        EXPECT_NE(std::find(log.begin(), log.end(), c.StepLog), log.end()) << c.AbortIn;
        EXPECT_FALSE(Completed());
        EXPECT_TRUE(Action("AutoProgram")->isEnabled());
    }
    EXPECT_EQ(Answers.Questions, Calls(2, "Are you sure you want to cancel the operation?"));
}

TEST_F(AutoProgram, EveryOtherCommandStaysRefusedWhileTheRunGoesOn) {
    Use("ATmega8");
    StoreLocation(1, 0x1FFF);
    Choose({as_EraseDevice, as_CopyCalibration, as_ProgramFlash});
    std::vector<std::string> seen;
    During = [&](const std::string& call) {
        // Inside a step's frame, and between frames in the calibration step, which has none.
        EXPECT_EQ(EnabledCommands(), Calls{}) << call;
        EXPECT_FALSE(Action("AutoProgram")->isEnabled()) << call;
        EXPECT_FALSE(Action("calibrc")->isEnabled()) << call;
        EXPECT_FALSE(Window->DeviceSelector->isEnabled()) << call;
        EXPECT_FALSE(Window->HardwareSelector->isEnabled()) << call;
        EXPECT_EQ(FromQ(Window->RESET->text()), "Abort") << call;
        // A second F5, or the handler reached directly, starts nothing.
        Window->AutoProgramExecute();
        seen.push_back(call);
    };
    Run();
    EXPECT_EQ(seen, (Calls{"ChipErase", "ReadCalibrationBytes", "ProgramFlash"}));
    EXPECT_EQ(Window->RunCount(), 1);
    EXPECT_TRUE(Completed());
    EXPECT_EQ(EnabledCommands().size(), 14u);
}

TEST_F(AutoProgram, NoStepChosenOpensTheOptionsInsideTheRun) {
    Use("ATmega8");
    Choose({});
    WhenShown<TAutoProgramDialog>([](TAutoProgramDialog& dialog) {
        dialog.SetChecked(as_EraseDevice, true);
        dialog.SetChecked(as_Run, true);
        dialog.Button1->click();
    });
    Run();
    EXPECT_EQ(DialogsSeen, 1);
    EXPECT_EQ(Names(), (Calls{"ChipErase", "RunTarget"}));
    EXPECT_TRUE(Completed());
    EXPECT_TRUE(Window->Settings.ReadBoolean("AUTOPROGRAM", "3", false));
}

TEST_F(AutoProgram, OptionsOfferOnlyTheStepsTheDeviceCanPerform) {
    for (const auto& [device, offered] : {std::pair{"AT90S1200", false}, std::pair{"ATmega8", true}}) {
        Use(device);
        std::vector<bool> enabled;
        WhenShown<TAutoProgramDialog>([&](TAutoProgramDialog& dialog) {
            for (int step : {as_ProgramFusesFirst, as_CopyCalibration, as_ProgramFuses, as_ProgramFlash})
                enabled.push_back(dialog.StepEnabled(step));
            dialog.Button1->click();
        });
        Trigger("AutoProgramoptions");
        EXPECT_EQ(enabled, (std::vector<bool>{offered, offered, offered, true})) << device;
    }
    EXPECT_EQ(DialogsSeen, 2);
    EXPECT_EQ(Window->Settings.ReadInteger("PROJECT", "Version", 1), 2);
}

TEST_F(AutoProgram, SerialStepCountsUpAndHasTheFormWriteTheNumber) {
    Use("ATmega8");
    Choose({as_IncrementSerial, as_ProgramFlash});
    TSerialNum& form = *Window->SerialNum;
    form.SetMode(sm_Flash);
    form.SetSizeItem(0);
    form.SetSerialLocation(0x10);
    form.SetCurrentSerial(0);
    Run();
    EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0x10, 2), (std::vector<std::uint8_t>{0x00, 0x01}));
    Run();
    EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0x10, 2), (std::vector<std::uint8_t>{0x00, 0x02}));
    EXPECT_EQ(form.CurrentSerial(), 2u);

    // Switched off, the number still goes up and nothing is written.
    form.SetMode(sm_Disabled);
    Run();
    EXPECT_EQ(form.CurrentSerial(), 3u);
    EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0x10, 2), (std::vector<std::uint8_t>{0x00, 0x02}));
    EXPECT_EQ(Names(), Calls(3, "ProgramFlash"));
}

TEST_F(AutoProgram, ASerialThatDoesNotFitStopsTheRunBeforeProgramming) {
    Use("ATmega8");
    Choose({as_IncrementSerial, as_ProgramFlash});
    TSerialNum& form = *Window->SerialNum;
    form.SetMode(sm_Flash);
    form.SetSizeItem(0);
    form.SetSerialLocation(0x1FFF);
    Run();
    // Reported without waiting, as the run is still going when the form refuses.
    ASSERT_EQ(Answers.Notices.size(), 1u);
    EXPECT_EQ(Answers.Notices[0].Text, "Location is not valid! - Please enter another");
    EXPECT_EQ(Window->StatusText(), "2|Serial Number: Location is not valid");
    EXPECT_EQ(Names(), Calls{});
    EXPECT_FALSE(Completed());
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(0x1FFF), 0xFF);
}

TEST_F(AutoProgram, CalibrationBytesLandAtTheStoredLocation) {
    const struct {
        const char* Device;
        int Mode, Location;
        bool Flash;
        std::uint32_t At;
        std::vector<std::uint8_t> Expected;
    } cases[] = {
        // Four bytes in calibration-byte order, the last one at the location.
        {"ATmega8", 1, 0x1FFF, true, 0x1FFC, {0xA5, 0xA9, 0xAE, 0xB2}},
        {"ATmega8", 2, 0x1FF, false, 0x1FC, {0xA5, 0xA9, 0xAE, 0xB2}},
        // Too close to address 0: the location moves up so the first byte lands at 0.
        {"ATmega8", 4, 1, false, 0, {0xA5, 0xA9, 0xAE, 0xB2}},
        {"ATmega8", 3, 0x100, true, 0xFD, {0xA5, 0xA9, 0xAE, 0xB2}},
        {"ATtiny13", 3, 0x100, true, 0x100, {0x5A}},
        {"ATtiny13", 1, 0x3FF, true, 0x3FF, {0x5A}},
        // LDI r16, A7h.
        {"ATtiny13", 5, 0x20, true, 0x20, {0x07, 0xEA}},
        // Mode 0 writes nothing, silently.
        {"ATtiny13", 0, 0x20, true, 0x20, {0xFF}},
    };
    for (const auto& c : cases) {
        Use(c.Device).CalibrationByte = c.Mode == 5 ? 0xA7 : 0x5A;
        StoreLocation(c.Mode, c.Location);
        Choose({as_CopyCalibration, as_ProgramFlash});
        Run();
        const THexList& buffer = c.Flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
        EXPECT_EQ(Bytes(buffer, c.At, static_cast<std::uint32_t>(c.Expected.size())), c.Expected)
            << c.Device << " mode " << c.Mode;
        EXPECT_TRUE(Completed()) << c.Device << " mode " << c.Mode;
        // The location stays as stored.
        EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), c.Location);
    }
}

TEST_F(AutoProgram, ACalibrationLocationOutsideTheBufferWritesNothingAndEndsTheRun) {
    const struct {
        const char* Device;
        int Mode, Location;
        const char* Message;
        std::uint32_t Last; // the buffer's last bytes stay FFh from here
    } cases[] = {
        {"ATmega8", 1, 0x2000, "Calibration byte(s): Location 2000h is outside the Flash buffer", 0x1FFC},
        {"ATmega8", 4, 0x200, "Calibration byte(s): Location 0200h is outside the EEPROM buffer", 0x1FC},
        {"ATtiny13", 3, 0x400, "Calibration byte(s): Location 0400h is outside the Flash buffer", 0x3FC},
        // The instruction needs two bytes.
        {"ATtiny13", 5, 0x3FF, "Calibration byte(s): Location 03FFh is outside the Flash buffer", 0x3FC},
    };
    for (const auto& c : cases) {
        Use(c.Device);
        StoreLocation(c.Mode, c.Location);
        Choose({as_CopyCalibration, as_ProgramFlash});
        Run();
        EXPECT_EQ(Window->StatusText(), std::string("2|") + c.Message);
        EXPECT_FALSE(Completed());
        const Calls names = Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "ProgramFlash"), 0) << c.Message;
        const bool flash = c.Mode != 4;
        const THexList& buffer = flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
        for (std::uint32_t a = c.Last; a < buffer.Size(); ++a)
            EXPECT_EQ(buffer.GetValue(a), 0xFF) << c.Message << " at " << a;
    }
}

TEST_F(AutoProgram, TheRunAsksForACalibrationLocationOnlyUntilOneIsStored) {
    Use("ATmega8");
    Choose({as_CopyCalibration});
    for (int run = 0; run < 2; ++run) {
        WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) { dialog.Button1->click(); });
        Run();
    }
    EXPECT_EQ(DialogsSeen, 1);
    EXPECT_EQ(Names(), Calls(2, "ReadCalibrationBytes"));
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", 0), 1);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), 0x1FFF);
    EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0x1FFC, 4),
              (std::vector<std::uint8_t>{0xA5, 0xA9, 0xAE, 0xB2}));
}

TEST_F(AutoProgram, TheCalibrationCommandAlwaysAsksAndReportsTheCopy) {
    Use("ATmega8");
    StoreLocation(1, 0x1FFF);
    WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) {
        dialog.RadioButton4->click();
        dialog.HexEdit1->SetValue(0x10);
        dialog.Button1->click();
    });
    Trigger("calibrc");
    EXPECT_EQ(DialogsSeen, 1);
    EXPECT_EQ(Bytes(Window->Project->EEPROMBuffer, 0x0D, 4),
              (std::vector<std::uint8_t>{0xA5, 0xA9, 0xAE, 0xB2}));
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", 0), 4);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), 0x10);
    EXPECT_EQ(LastLog(), "Calibration byte(s): Added to selected location - 00:00");
    EXPECT_EQ(Hint(), "HINT:  ");
    EXPECT_FALSE(Window->Busy());

    // Cancel: nothing read, written, stored or shown.
    Fake->Calls.clear();
    Window->ClearStatus1Click();
    WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) {
        dialog.RadioButton1->click();
        dialog.Button2->click();
    });
    Trigger("calibrc");
    EXPECT_EQ(DialogsSeen, 2);
    EXPECT_EQ(Names(), Calls{});
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", 0), 4);
    EXPECT_TRUE(Log().empty());
}

} // namespace
