// The device commands end to end: the window started against the cable driver on a simulated port,
// cable and chip, on the virtual clock, driven through its shortcuts and buttons.

#include "ChipWindowRig.h"

#include "dialogs/AutoProgramDialog.h"

#include "fuses/BaseFusePage.h"
#include "mainwindow/QtPrompts.h"
#include "model/HexConversions.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

class ChipCommands : public ChipWindowRig {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window.get(), key, modifiers);
    }

    static bool StartsWith(const std::string& text, const std::string& start) {
        return text.compare(0, start.size(), start) == 0;
    }

    // Every address of `buffer` holds `status`.
    static bool AllStatus(const THexList& buffer, TProgStatus status) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (buffer.GetStatus(a) != status) return false;
        return true;
    }

    static void FillPattern(THexList& buffer, std::uint8_t seed) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            buffer.SetValue(a, static_cast<std::uint8_t>(a * 7 + seed));
    }
};

TEST_F(ChipCommands, FlashProgramVerifyAndReadThroughTheirShortcuts) {
    Start("ATtiny13");
    THexList& flash = Window->Project->FlashBuffer;
    FillPattern(flash, 3);
    const std::vector<std::uint8_t> image = Values(flash);

    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(StartsWith(LastLog(), "Flash: Programming Complete - ")) << LastLog();
    EXPECT_EQ(Chip->Flash(), image);
    EXPECT_TRUE(AllStatus(flash, ps_normal));

    Key(Qt::Key_F6);
    EXPECT_TRUE(StartsWith(LastLog(), "Flash: Verify Complete - ")) << LastLog();
    EXPECT_TRUE(AllStatus(flash, ps_verified));

    // A byte that differs fails the verify and shows as failed.
    Chip->Flash()[0x10] ^= 0x01;
    Key(Qt::Key_F6);
    EXPECT_EQ(Window->StatusText(),
              "2|HALVEX: Flash Failed Verify - 1 errors found : Check Setup button for options");
    EXPECT_EQ(flash.GetStatus(0x10), ps_failed);
    EXPECT_EQ(flash.GetStatus(0x11), ps_verified);
    EXPECT_FALSE(Window->Busy());

    flash.Clear();
    Key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(StartsWith(LastLog(), "Flash: Read Complete - ")) << LastLog();
    EXPECT_EQ(Values(flash), Chip->Flash());
    EXPECT_TRUE(AllStatus(flash, ps_read));
}

TEST_F(ChipCommands, EEPROMProgramVerifyAndReadThroughTheirShortcuts) {
    Start("ATtiny13");
    THexList& eeprom = Window->Project->EEPROMBuffer;
    FillPattern(eeprom, 0x40);
    const std::vector<std::uint8_t> image = Values(eeprom);

    Key(Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(StartsWith(LastLog(), "EEPROM: Programming Complete - ")) << LastLog();
    EXPECT_EQ(Chip->Eeprom(), image);

    Key(Qt::Key_F7);
    EXPECT_TRUE(StartsWith(LastLog(), "EEPROM: Verify Complete - ")) << LastLog();
    EXPECT_TRUE(AllStatus(eeprom, ps_verified));

    // The read starts from a cleared buffer: no verify status survives, the values are the chip's.
    Chip->Eeprom()[3] = 0x99;
    Key(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(StartsWith(LastLog(), "EEPROM: Read Complete - ")) << LastLog();
    EXPECT_EQ(Values(eeprom), Chip->Eeprom());
    for (std::uint32_t a = 0; a < eeprom.Size(); ++a)
        EXPECT_NE(eeprom.GetStatus(a), ps_verified) << a;
}

// Each key of a device command runs it, the program keys in both bindings: a Linux desktop takes
// Ctrl+Alt+F-keys for its consoles and passes Ctrl+Shift ones on.
TEST_F(ChipCommands, EveryKeyOfAMemoryCommandRunsIt) {
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Logged;
    } keys[] = {
        {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, "Flash: Programming Complete - "},
        {Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier, "Flash: Programming Complete - "},
        {Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier, "EEPROM: Programming Complete - "},
        {Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier, "EEPROM: Programming Complete - "},
        {Qt::Key_F6, Qt::ControlModifier, "Flash: Read Complete - "},
        {Qt::Key_F7, Qt::ControlModifier, "EEPROM: Read Complete - "},
        {Qt::Key_F6, Qt::NoModifier, "Flash: Verify Complete - "},
        {Qt::Key_F7, Qt::NoModifier, "EEPROM: Verify Complete - "},
        {Qt::Key_F9, Qt::NoModifier, "Run Mode: Operation Complete - "},
    };
    Start("ATtiny13");
    FillPattern(Window->Project->FlashBuffer, 5);
    for (const auto& k : keys) {
        Window->ClearStatus1Click();
        Key(k.Key, k.Modifiers);
        EXPECT_TRUE(StartsWith(LastLog(), k.Logged))
            << QKeySequence(k.Key | k.Modifiers).toString().toStdString() << ": " << LastLog();
    }
}

TEST_F(ChipCommands, AShortcutDuringAnOperationDoesNothing) {
    Start("ATtiny13");
    FillPattern(Window->Project->FlashBuffer, 9);
    std::optional<bool> busyWhenPressed;
    // Fires from the event processing inside the programming run.
    QTimer::singleShot(0, Window.get(), [&] {
        busyWhenPressed = Window->Busy();
        Key(Qt::Key_F6);
        Key(Qt::Key_F7, Qt::ControlModifier);
        Key(Qt::Key_F9);
        Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
        Key(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    });
    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(busyWhenPressed.has_value());
    EXPECT_TRUE(*busyWhenPressed);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Flash: Programming");
    EXPECT_TRUE(StartsWith(log[1], "Flash: Programming Complete - ")) << log[1];
    EXPECT_EQ(Chip->Flash(), Values(Window->Project->FlashBuffer));

    // Once idle the same key works.
    Key(Qt::Key_F9);
    EXPECT_TRUE(StartsWith(LastLog(), "Run Mode: Operation Complete - ")) << LastLog();
}

// A close refused while the flash is programmed is told in a box that does not wait: the run programs
// every byte while the box is open, asking again brings the same box forward, and the box goes when
// the user confirms it.
TEST_F(ChipCommands, ACloseDuringProgrammingLetsTheRunFinishWhileItsBoxIsOpen) {
    Start("ATtiny13");
    THexList& flash = Window->Project->FlashBuffer;
    FillPattern(flash, 5);
    const std::vector<std::uint8_t> image = Values(flash);
    TQtPrompts boxes;
    SetPrompts(&boxes);
    const auto notices = [] {
        std::vector<QMessageBox*> open;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) open.push_back(box);
        return open;
    };
    bool stalled = false;
    std::optional<bool> programmedAtClose;
    QTimer::singleShot(0, Window.get(), [&] {
        // A box that waited would run this from its own loop, holding up the run.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                stalled = true;
                modal->close();
            }
        });
        guard.start(0);
        EXPECT_FALSE(Window->close());
        EXPECT_FALSE(Window->close());
        guard.stop();
        programmedAtClose = Chip->Flash() == image;
    });
    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    SetPrompts(&Script);
    EXPECT_FALSE(stalled);
    ASSERT_TRUE(programmedAtClose.has_value());
    EXPECT_FALSE(*programmedAtClose);
    EXPECT_TRUE(StartsWith(LastLog(), "Flash: Programming Complete - ")) << LastLog();
    EXPECT_EQ(Chip->Flash(), image);

    const std::vector<QMessageBox*> open = notices();
    ASSERT_EQ(open.size(), 1u);
    QPointer<QMessageBox> notice = open[0];
    EXPECT_EQ(FromQ(notice->text()),
              "Can't exit while programming operation in progress\n\rClick Abort then exit");
    notice->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notice.isNull());
    EXPECT_TRUE(Window->isVisible());
}

TEST_F(ChipCommands, FusesAndLockBitsRoundTrip) {
    const struct {
        const char* Device;
        std::uint8_t Low, High;
        std::optional<std::uint8_t> Ext;
        std::uint8_t Lock;
    } cases[] = {
        {"ATmega8", 0xE4, 0xD1, std::nullopt, 0xEE},
        {"ATtiny13", 0x7A, 0xFB, std::nullopt, 0xFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        Window.reset();
        Window = std::make_unique<TMain>();
        Start(c.Device);
        Window->SetFuseWarnings(false);
        TBaseFuseForm* page = Window->FusePage();
        ASSERT_NE(page, nullptr);
        const std::string lowDefault = page->GetFuses(ForSaving);
        const std::string highDefault = page->GetHighFuses(ForSaving);
        page->SetFusesValue(ByteToBinStr(c.Low));
        page->SetHighFusesValue(ByteToBinStr(c.High));
        if (c.Ext) page->SetExtFusesValue(ByteToBinStr(*c.Ext));
        page->SetLockBitsValue(ByteToBinStr(c.Lock), "");

        Trigger("ProgramFuses");
        EXPECT_TRUE(StartsWith(LastLog(), "Fuses: Programmed -  Fuses=" + ByteToBinStr(c.Low) +
                                              " HighFuses=" + ByteToBinStr(c.High)))
            << LastLog();
        Trigger("ProgramLockbits");
        EXPECT_TRUE(
            StartsWith(LastLog(), "Lockbits: Programming Complete - Lockbits=" + ByteToBinStr(c.Lock)))
            << LastLog();
        EXPECT_EQ(Chip->Fuse(fkLow), c.Low);
        EXPECT_EQ(Chip->Fuse(fkHigh), c.High);
        if (c.Ext) {
            EXPECT_EQ(Chip->Fuse(fkExt), *c.Ext);
        }
        EXPECT_EQ(Chip->Fuse(fkLock), c.Lock);

        page->SetFusesValue(lowDefault);
        page->SetHighFusesValue(highDefault);
        page->SetLockBitsValue("11111111", "");
        Trigger("ReadFuses");
        Trigger("ReadLockBits");
        EXPECT_EQ(page->GetFuses(ForSaving), ByteToBinStr(c.Low));
        EXPECT_EQ(page->GetHighFuses(ForSaving), ByteToBinStr(c.High));
        if (c.Ext) {
            EXPECT_EQ(page->GetExtFuses(ForSaving), ByteToBinStr(*c.Ext));
        }
        EXPECT_EQ(page->GetLockBits(), c.Lock);
        EXPECT_TRUE(StartsWith(LastLog(), "Lockbits: Read Complete- Lockbits=")) << LastLog();
    }
}

TEST_F(ChipCommands, APortLostDuringAWriteEndsItWithTheReasonAndAResetCarriesOn) {
    Start("ATmega8");
    THexList& flash = Window->Project->FlashBuffer;
    FillPattern(flash, 5);
    Port.FailAccessesAfter(100000);
    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Window->StatusText(), "2|Error: Parallel port access failed: No such device");
    ASSERT_FALSE(Script.Boxes.empty());
    EXPECT_NE(Script.Boxes.back().Text.find("Parallel port access failed: No such device"),
              std::string::npos);
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Window->ResetButton->isEnabled());

    // Plugged in again, Reset opens the port anew and the write goes through.
    Port.RestoreAccesses();
    Trigger("ResetIt");
    EXPECT_TRUE(StartsWith(LastLog(), "ISP Initialized; Detected Device: ATmega8")) << LastLog();
    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(StartsWith(LastLog(), "Flash: Programming Complete - ")) << LastLog();
    EXPECT_EQ(Chip->Flash(), Values(flash));
}

TEST_F(ChipCommands, AChipThatKeepsItsOldByteEndsTheCommandInTheErrorState) {
    const struct {
        TFuseKind Kept;
        const char* Command;
        const char* Status;
    } cases[] = {
        {fkLock, "ProgramLockbits", "2|Lock Bits: Verification Failed"},
        {fkLow, "ProgramFuses", "2|Low Fuse: Verification Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        Window.reset();
        Window = std::make_unique<TMain>();
        Start("ATtiny26");
        Window->SetFuseWarnings(false);
        Chip->KeepFuse(c.Kept);
        const std::uint8_t before = Chip->Fuse(c.Kept);
        Window->FusePage()->SetLockBitsValue("11111100", "");
        Window->FusePage()->SetFusesValue("11100100");
        Trigger(c.Command);
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Chip->Fuse(c.Kept), before);
        EXPECT_FALSE(Window->Busy());
    }
}

TEST_F(ChipCommands, CalibrationByteFromTheChip) {
    Start("ATtiny13");
    Trigger("ReadCal");
    ASSERT_EQ(Script.Boxes.size(), 1u);
    EXPECT_EQ(Script.Boxes[0].Caption, "Read Calibration Byte");
    EXPECT_EQ(Script.Boxes[0].Text, "Calibration Bytes are: \r\n0x000=5A");
}

TEST_F(ChipCommands, CancelInTheSetupDialogGivesOptionsCancelled) {
    Start("ATtiny13");
    // The cable declares no information dialog.
    EXPECT_EQ(EnabledCommands().size(), 14u);
    EXPECT_FALSE(Action("ProgrammerStatus")->isEnabled());

    // Polls until the dialog is up: the frame processes events before the dialog opens.
    bool dialogShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    closer.start(1);
    Window->ResetButton->click();
    closer.stop();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(Window->StatusText(), "2|Options Cancelled");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Changing ISP Options", "Options Cancelled"}));
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Window->ResetButton->isEnabled());
}

// A wrong part on the cable gets nothing of the selected device's image, fuses or lock bits: every
// writing command, and the auto-program run at its first writing step, is refused with both names.
TEST_F(ChipCommands, AWrongChipOnTheCableIsNeverWritten) {
    Start("ATmega8", "ATtiny13");
    Window->SetFuseWarnings(false);
    FillPattern(Window->Project->FlashBuffer, 1);
    FillPattern(Window->Project->EEPROMBuffer, 2);
    Window->FusePage()->SetLockBitsValue("11111100", "");
    Chip->Flash()[7] = 0x00;
    const std::vector<std::uint8_t> flash = Chip->Flash(), eeprom = Chip->Eeprom();
    const std::vector<std::uint8_t> fuses = {Chip->Fuse(fkLow), Chip->Fuse(fkHigh), Chip->Fuse(fkLock)};
    const auto run = [this] {
        Window->Settings.WriteValue("PROJECT", "Version", 2, EnvironmentGroup);
        for (int step = 0; step < AutoProgramStepCount; ++step)
            Window->Settings.WriteValue("AUTOPROGRAM", std::to_string(step),
                                        step == as_EraseDevice || step == as_ProgramFlash, EnvironmentGroup);
        Window->Dispatch([this] { Trigger("AutoProgram"); });
    };
    const std::vector<std::pair<std::string, std::function<void()>>> commands = {
        {"DeviceErase", [this] { Trigger("DeviceErase"); }},
        {"ProgramFlash", [this] { Trigger("ProgramFlash"); }},
        {"ProgramEEPROM", [this] { Trigger("ProgramEEPROM"); }},
        {"ProgramFuses", [this] { Trigger("ProgramFuses"); }},
        {"ProgramLockbits", [this] { Trigger("ProgramLockbits"); }},
        {"AutoProgram", run},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        Script.Boxes.clear();
        command();
        EXPECT_EQ(Window->StatusText(),
                  "2|HALVEX: Wrong device: the selected ATmega8 has signature 1E9307, the "
                  "chip answers 1E9007 (ATtiny13); nothing was written");
        EXPECT_EQ(Hint(), "HINT: Select the device that is on the cable, or check the connections and the "
                          "speed in the setup screen");
        EXPECT_EQ(Script.Boxes.size(), 1u);
        EXPECT_FALSE(Window->Busy());
        EXPECT_EQ(Chip->Flash(), flash);
        EXPECT_EQ(Chip->Eeprom(), eeprom);
        EXPECT_EQ((std::vector<std::uint8_t>{Chip->Fuse(fkLow), Chip->Fuse(fkHigh), Chip->Fuse(fkLock)}),
                  fuses);
    }
    for (const std::string& line : Log())
        EXPECT_FALSE(StartsWith(line, "Auto Program: Complete")) << line;
    EXPECT_TRUE(Chip->Violations().empty());
}

// A read that does not complete, for want of a chip or by the user's Abort, leaves the buffer shown
// as it was: values and statuses.
TEST_F(ChipCommands, AReadThatDoesNotCompleteLeavesTheBufferAsItWas) {
    const struct {
        bool Flash;
        bool Abort; // else no chip answers
        const char* Status;
    } cases[] = {
        {true, false, "2|Your target device is not responding, check power, connections & clock settings"},
        {false, false, "2|Your target device is not responding, check power, connections & clock settings"},
        {true, true, "2|Operation Cancelled by user"},
        {false, true, "2|Operation Cancelled by user"},
    };
    Start("ATtiny13");
    for (std::size_t a = 0; a < Chip->Flash().size(); ++a)
        Chip->Flash()[a] = static_cast<std::uint8_t>(a);
    // The user presses Abort, and confirms, at the second progress report: part of the memory is read.
    const TProgressEvent progress = Window->Programmer->OnProgress;
    int abortAt = 0;
    Window->Programmer->SetOnProgress([&](std::int32_t position, std::int32_t maximum) {
        if (abortAt > 0 && --abortAt == 0) {
            Script.Answers = {true};
            Window->ResetButtonClick();
        }
        progress(position, maximum);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Flash ? "flash" : "EEPROM") + (c.Abort ? ", Abort" : ", no chip"));
        THexList& buffer = c.Flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
        FillPattern(buffer, 0x33);
        for (std::uint32_t a = 0; a < buffer.Size(); a += 3)
            buffer.SetStatus(a, ps_verified);
        const THexList before = buffer;
        Chip->SetPowered(c.Abort);
        abortAt = c.Abort ? 2 : 0;
        Trigger(c.Flash ? "ReadFlash" : "ReadEEPROM");
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Values(buffer), Values(before));
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            ASSERT_EQ(buffer.GetStatus(a), before.GetStatus(a)) << a;
        EXPECT_FALSE(Window->Busy());
    }
}

} // namespace
