// The auto-program run and the RC calibration copy against a programmer that records its calls: the
// order of the chosen steps, their messages and summed time, how a failing, refusing or aborted step
// ends the run, what stays refused meanwhile, and where the calibration bytes land.

#include "AutoProgramSettings.h"
#include "CommandsFixture.h"
#include "RecordingProgrammer.h"
#include "ScriptedPrompts.h"

#include "dialogs/AutoProgramDialog.h"
#include "dialogs/CalibrationLocationDialog.h"
#include "dialogs/HexEdit.h"
#include "dialogs/HexWindow.h"
#include "dialogs/SerialNumbers.h"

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

    void Choose(std::initializer_list<TAutoStep> steps) { ChooseSteps(Window->Settings, steps); }
    void StoreLocation(int mode, int location) { StoreCalibrationLocation(Window->Settings, mode, location); }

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

    bool Completed() const { return RunCompleted(Log()); }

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
    EXPECT_EQ(Window->RunCount(), 0);

    // Nothing of the failed run is left in the next run's total, and only the chip that went
    // through every step is counted.
    During = nullptr;
    Took = {{"ChipErase", 1000}};
    Fake->Calls.clear();
    Run();
    EXPECT_EQ(Names(), (Calls{"ChipErase", "ProgramFlash", "VerifyFlash", "ProgramEEPROM", "RunTarget"}));
    EXPECT_EQ(LastLog(), "Auto Program: Complete (1 devices programmed this session - 00:01");
}

TEST_F(AutoProgram, ARefusingStepEndsTheRunWithoutACompletion) {
    Use("ATmega8");
    Window->Project->FlashBuffer.Clear();
    Choose({as_EraseDevice, as_ProgramFlash, as_VerifyFlash, as_Run});
    Run();
    EXPECT_EQ(Names(), Calls{"ChipErase"});
    EXPECT_EQ(Window->StatusText(), "2|Flash Buffer is Empty");
    EXPECT_FALSE(Completed());
    EXPECT_EQ(Window->RunCount(), 0);
    EXPECT_TRUE(Action("AutoProgram")->isEnabled());
    EXPECT_EQ(FromQ(Window->RESET->text()), "Reset");
    EXPECT_TRUE(Window->DeviceSelector->isEnabled());
}

TEST_F(AutoProgram, AbortStopsTheWholeRun) {
    // A step without progress reports is cancelled once the programmer returns, and no further step
    // runs; one with progress reports stops at its next report.
    const struct {
        const char* AbortIn;
        Calls Expected;
        const char* StepLog; // the aborted step's own line
    } cases[] = {
        {"ChipErase", {"ChipErase"}, "Erase: Erasing Device"},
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
    EXPECT_EQ(Window->RunCount(), 0);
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

TEST_F(AutoProgram, ARunWithNoStepChosenProgramsNothingAndCountsNothing) {
    // The options dialog left empty, with OK or closed otherwise.
    for (const bool ok : {true, false}) {
        Use("ATmega8");
        Choose({});
        WhenShown<TAutoProgramDialog>([ok](TAutoProgramDialog& dialog) {
            if (ok)
                dialog.Button1->click();
            else
                dialog.reject();
        });
        Run();
        EXPECT_EQ(Window->StatusText(), "2|Auto Program: No steps chosen") << ok;
        EXPECT_FALSE(Completed()) << ok;
        EXPECT_EQ(Window->RunCount(), 0) << ok;
        EXPECT_FALSE(Window->Busy());
        EXPECT_TRUE(Action("AutoProgram")->isEnabled());
    }
    EXPECT_EQ(DialogsSeen, 2);
    Choose({as_EraseDevice});
    Run();
    EXPECT_EQ(LastLog(), "Auto Program: Complete (1 devices programmed this session - 00:00");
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

TEST_F(AutoProgram, ARefusedSerialStopsTheRunBeforeProgrammingAndKeepsTheNumber) {
    // ATmega8: 8 KB flash, 512 bytes EEPROM.
    const struct {
        TSerialMode Mode;
        int SizeItem;
        std::uint32_t Location;
    } cases[] = {
        {sm_Flash, 0, 0x1FFF}, // one byte short at the end
        {sm_Flash, 2, 0x1FFD}, {sm_Flash, 0, 0x2000},
        {sm_EEPROM, 0, 0x200}, // inside the flash, beyond the EEPROM
        {sm_EEPROM, 1, 0x1FE},
    };
    TSerialNum& form = *Window->SerialNum;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mode << " " << c.SizeItem << " at " << std::hex << c.Location);
        Use("ATmega8");
        Answers.Notices.clear();
        Choose({as_IncrementSerial, as_ProgramFlash});
        form.SetMode(c.Mode);
        form.SetSizeItem(c.SizeItem);
        form.SetSerialLocation(c.Location);
        form.SetCurrentSerial(0x41);
        const THexList& flash = Window->Project->FlashBuffer;
        const THexList& eeprom = Window->Project->EEPROMBuffer;
        const std::vector<std::uint8_t> flashBefore = Bytes(flash, 0, flash.Size());
        const std::vector<std::uint8_t> eepromBefore = Bytes(eeprom, 0, eeprom.Size());
        Run();
        // Reported without waiting, as the run is still going when the form refuses.
        ASSERT_EQ(Answers.Notices.size(), 1u);
        EXPECT_EQ(Answers.Notices[0].Text, "Location is not valid! - Please enter another");
        EXPECT_EQ(Window->StatusText(), "2|Serial Number: Location is not valid");
        EXPECT_EQ(Names(), Calls{});
        EXPECT_FALSE(Completed());
        EXPECT_EQ(form.CurrentSerial(), 0x41u);
        EXPECT_EQ(Bytes(flash, 0, flash.Size()), flashBefore);
        EXPECT_EQ(Bytes(eeprom, 0, eeprom.Size()), eepromBefore);
    }
    // Once the location fits, the next chip gets the number the refused ones would have had.
    form.SetSerialLocation(0x10);
    Run();
    EXPECT_EQ(Bytes(Window->Project->EEPROMBuffer, 0x10, 3), (std::vector<std::uint8_t>{0x00, 0x00, 0x42}));
    EXPECT_EQ(form.CurrentSerial(), 0x42u);
    EXPECT_TRUE(Completed());
}

TEST_F(AutoProgram, TheSerialFormChangesNothingWhileAnOperationRuns) {
    constexpr const char* Wait = "Serial numbers can be changed when the running operation has finished";
    Use("ATmega8");
    Choose({as_IncrementSerial, as_ProgramFlash});
    TSerialNum& form = *Window->SerialNum;
    form.SetMode(sm_Flash);
    form.SetSizeItem(0);
    form.SetSerialLocation(0x10);
    form.SetCurrentSerial(0x41);
    form.show();
    During = [&](const std::string&) {
        for (QPushButton* button : {form.Button2, form.Button3, form.Button1})
            button->click();
    };
    const auto serialBytes = [this] { return Bytes(Window->Project->FlashBuffer, 0x10, 2); };

    // A single command: OK, Clear and Cancel each wait.
    Trigger("ProgramFlash");
    EXPECT_EQ(Answers.Notices.size(), 3u);
    for (const auto& box : Answers.Notices)
        EXPECT_EQ(box.Text, Wait);
    EXPECT_EQ(serialBytes(), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(form.Mode(), sm_Flash);
    EXPECT_EQ(form.CurrentSerial(), 0x41u);
    EXPECT_TRUE(form.isVisible());

    // A run: its own serial step writes, the user's buttons wait.
    Answers.Notices.clear();
    Run();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Answers.Notices.size(), 3u);
    EXPECT_EQ(serialBytes(), (std::vector<std::uint8_t>{0x00, 0x42}));
    EXPECT_EQ(form.Mode(), sm_Flash);
    EXPECT_EQ(form.CurrentSerial(), 0x42u);

    // Idle again, OK writes.
    During = nullptr;
    form.show();
    form.SetCurrentSerial(0x99);
    form.Button2->click();
    EXPECT_EQ(serialBytes(), (std::vector<std::uint8_t>{0x00, 0x99}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AutoProgram, TheCalibrationStepWritesWhereTheStoredChoiceSaysOrRefusesWhole) {
    constexpr int Never = -1; // no location stored: the step asks, and the dialog is cancelled
    constexpr const char* NoLocation = "Calibration byte(s): No location chosen";
    constexpr const char* TooLow = " is too low: the 4 bytes would start below address 0";
    const std::vector<std::uint8_t> four = {0xA5, 0xA9, 0xAE, 0xB2};
    const std::vector<std::uint8_t> one = {0xA7};
    const std::vector<std::uint8_t> ldi = {0x07, 0xEA}; // LDI r16, A7h
    const std::vector<std::uint8_t> none;
    struct Case {
        const char* Device;
        int Mode, Stored;
        bool Flash;
        std::uint32_t At;
        std::vector<std::uint8_t> Expected; // written at `At`
        std::string Refusal;                // or the status of the refused step
        int StoredAfter;
    };
    // ATmega8: four bytes, 2000h flash, 200h EEPROM. ATtiny13: one byte, 400h flash, 40h EEPROM.
    // Locations of 1FFFFh and FFFh are the ends of the bigger ATmega128.
    const Case cases[] = {
        // The ends of the memories are this device's, whatever was stored.
        {"ATmega8", 1, Never, true, 0x1FFC, four, "", 0x1FFF},
        {"ATmega8", 1, 0x1FFFF, true, 0x1FFC, four, "", 0x1FFF},
        {"ATmega8", 1, 0x100, true, 0x1FFC, four, "", 0x1FFF},
        {"ATmega8", 2, Never, false, 0x1FC, four, "", 0x1FF},
        {"ATmega8", 2, 0xFFF, false, 0x1FC, four, "", 0x1FF},
        {"ATtiny13", 1, Never, true, 0x3FF, one, "", 0x3FF},
        {"ATtiny13", 1, 0x1FFF, true, 0x3FF, one, "", 0x3FF},
        {"ATtiny13", 2, 0xFFF, false, 0x3F, one, "", 0x3F},
        // Chosen addresses: the last byte there, the first no lower than 0.
        {"ATmega8", 3, 0x100, true, 0xFD, four, "", 0x100},
        {"ATmega8", 3, 3, true, 0, four, "", 3},
        {"ATmega8", 4, 0x1FF, false, 0x1FC, four, "", 0x1FF},
        {"ATmega8", 3, 2, true, 0, none, std::string("Calibration byte(s): Location 0002h") + TooLow, 2},
        {"ATmega8", 4, 1, false, 0, none, std::string("Calibration byte(s): Location 0001h") + TooLow, 1},
        {"ATmega8", 4, 0, false, 0, none, std::string("Calibration byte(s): Location 0000h") + TooLow, 0},
        {"ATmega8", 3, 0x1FFFF, true, 0, none,
         "Calibration byte(s): Location 1FFFFh is outside the Flash buffer", 0x1FFFF},
        {"ATmega8", 4, 0x200, false, 0, none,
         "Calibration byte(s): Location 0200h is outside the EEPROM buffer", 0x200},
        {"ATmega8", 4, 0xFFF, false, 0, none,
         "Calibration byte(s): Location 0FFFh is outside the EEPROM buffer", 0xFFF},
        {"ATmega8", 3, Never, true, 0, none, NoLocation, Never},
        {"ATmega8", 4, Never, false, 0, none, NoLocation, Never},
        {"ATtiny13", 3, 0, true, 0, one, "", 0},
        {"ATtiny13", 3, 0x100, true, 0x100, one, "", 0x100},
        {"ATtiny13", 4, 0x3F, false, 0x3F, one, "", 0x3F},
        {"ATtiny13", 3, 0x1FFF, true, 0, none,
         "Calibration byte(s): Location 1FFFh is outside the Flash buffer", 0x1FFF},
        {"ATtiny13", 4, Never, false, 0, none, NoLocation, Never},
        // The instruction form, from the stored project only: two bytes from the location up.
        {"ATtiny13", 5, 0x20, true, 0x20, ldi, "", 0x20},
        {"ATmega8", 5, 0x1FFE, true, 0x1FFE, ldi, "", 0x1FFE},
        {"ATtiny13", 5, 0x3FF, true, 0, none,
         "Calibration byte(s): Location 03FFh is outside the Flash buffer", 0x3FF},
        {"ATtiny13", 5, Never, true, 0, none, NoLocation, Never},
        {"ATmega8", 5, Never, true, 0, none, NoLocation, Never},
        // Never chosen: nothing written, silently.
        {"ATtiny13", 0, 0x20, true, 0, none, "", 0x20},
        {"ATmega8", 0, Never, true, 0, none, "", Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Device << " mode " << c.Mode << " at " << c.Stored);
        Use(c.Device).CalibrationByte = 0xA7;
        StoreLocation(c.Mode, c.Stored);
        Choose({as_CopyCalibration, as_ProgramFlash});
        const int dialogs = DialogsSeen;
        WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) { dialog.Button2->click(); });
        THexList& buffer = c.Flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
        const THexList& other = c.Flash ? Window->Project->EEPROMBuffer : Window->Project->FlashBuffer;
        std::vector<std::uint8_t> expected = Bytes(buffer, 0, buffer.Size());
        const std::vector<std::uint8_t> otherBefore = Bytes(other, 0, other.Size());
        std::copy(c.Expected.begin(), c.Expected.end(), expected.begin() + c.At);
        Run();
        EXPECT_EQ(DialogsSeen - dialogs, c.Stored == Never ? 1 : 0);
        EXPECT_EQ(Bytes(buffer, 0, buffer.Size()), expected);
        EXPECT_EQ(Bytes(other, 0, other.Size()), otherBefore);
        const Calls names = Names();
        if (c.Refusal.empty()) {
            EXPECT_TRUE(Completed());
            EXPECT_EQ(names.back(), "ProgramFlash");
        } else {
            EXPECT_EQ(Window->StatusText(), "2|" + c.Refusal);
            EXPECT_FALSE(Completed());
            // Refused before the chip is read.
            EXPECT_EQ(names, Calls{});
        }
        EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", 0), c.StoredAfter);
        EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", -1), c.Mode);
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

TEST_F(AutoProgram, TheCalibrationCommandTakesTheDevicesEndAndRefusesAPlaceTooLow) {
    Use("ATmega8");
    // Kept by a project for the bigger ATmega128: "End of Flash" is this device's end.
    StoreLocation(1, 0x1FFFF);
    WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) { dialog.Button1->click(); });
    Trigger("calibrc");
    EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0x1FFC, 4),
              (std::vector<std::uint8_t>{0xA5, 0xA9, 0xAE, 0xB2}));
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), 0x1FFF);

    // Four bytes ending at 2 would start below 0: refused before the chip is read, nothing stored.
    Use("ATmega8");
    const THexList& flash = Window->Project->FlashBuffer;
    const std::vector<std::uint8_t> before = Bytes(flash, 0, flash.Size());
    WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) {
        dialog.RadioButton3->click();
        dialog.HexEdit1->SetValue(2);
        dialog.Button1->click();
    });
    Trigger("calibrc");
    EXPECT_EQ(DialogsSeen, 2);
    EXPECT_EQ(Window->StatusText(),
              "2|Calibration byte(s): Location 0002h is too low: the 4 bytes would start below address 0");
    EXPECT_EQ(Names(), Calls{});
    EXPECT_EQ(Bytes(flash, 0, flash.Size()), before);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", 0), 1);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), 0x1FFF);
    EXPECT_FALSE(Window->Busy());
}

// Abort answered Yes while the calibration bytes are read, and the read returns as it does once its
// last instruction has gone out: the copy is cancelled and neither buffer changes, from the menu
// and in the run.
TEST_F(AutoProgram, AbortDuringTheCalibrationReadPutsNothingIntoTheBuffers) {
    const struct {
        const char* Device;
        bool FromMenu;
        int Mode;
        int Location;
        const char* Read;
    } cases[] = {
        {"ATmega8", true, 1, 0x1FFF, "ReadCalibrationBytes"},
        {"ATtiny13", true, 4, 0x3F, "ReadCalibrationByte"},
        {"ATmega8", false, 1, 0x1FFF, "ReadCalibrationBytes"},
        {"ATtiny13", false, 5, 0x20, "ReadCalibrationByte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Device << (c.FromMenu ? " menu" : " run") << " mode " << c.Mode);
        Use(c.Device);
        StoreLocation(c.Mode, c.Location);
        Choose({as_CopyCalibration, as_ProgramFlash});
        const THexList flash = Window->Project->FlashBuffer;
        const THexList eeprom = Window->Project->EEPROMBuffer;
        Answers.Answers = {true};
        During = [&](const std::string& call) {
            if (call == c.Read) Window->ResetButtonClick();
        };
        if (c.FromMenu) {
            WhenShown<Tcalibrcform>([](Tcalibrcform& dialog) { dialog.Button1->click(); });
            Trigger("calibrc");
        } else {
            Run();
        }
        During = nullptr;
        EXPECT_EQ(Names(), Calls{c.Read});
        EXPECT_EQ(Window->StatusText(), "2|Operation Cancelled by user");
        for (const std::string& line : Log())
            EXPECT_EQ(line.find("Added"), std::string::npos) << line;
        EXPECT_FALSE(Completed());
        EXPECT_EQ(Bytes(Window->Project->FlashBuffer, 0, flash.Size()), Bytes(flash, 0, flash.Size()));
        EXPECT_EQ(Bytes(Window->Project->EEPROMBuffer, 0, eeprom.Size()), Bytes(eeprom, 0, eeprom.Size()));
        EXPECT_FALSE(Window->Busy());
        EXPECT_FALSE(Window->Programmer->Aborted);
    }
    EXPECT_EQ(Window->RunCount(), 0);
}

TEST_F(AutoProgram, TheOptionsOfferTheSpeedOnlyWhileNoOperationUsesTheCable) {
    Use("ATmega8");
    std::vector<bool> offered;
    const auto openOptions = [&] {
        WhenShown<TAutoProgramDialog>([&](TAutoProgramDialog& dialog) {
            offered.push_back(dialog.scksel->isEnabled());
            dialog.Button1->click();
        });
        Trigger("AutoProgramoptions");
    };
    During = [&](const std::string&) { openOptions(); };
    Trigger("DeviceErase");
    During = nullptr;
    openOptions();
    EXPECT_EQ(offered, (std::vector<bool>{false, true}));
    EXPECT_EQ(LastLog(), "Erase: Complete - 00:00");
}

} // namespace
