// The device commands end to end: the window started against the cable driver on a simulated port,
// cable and chip, on the virtual clock, driven through its shortcuts and buttons.

#include "CommandsFixture.h"

#include "fuses/bfuseframe.h"
#include "model/hexfu.h"
#include "platform/SimPort.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ChipCommands : public CommandsTest {
protected:
    void TearDown() override {
        Window.reset();
        LptDriver = nullptr;
        CommandsTest::TearDown();
    }

    // Starts the window as the program does, then picks `device`, the chip on the cable.
    void Start(const std::string& device) {
        Chip.emplace(*FindChipDescription(device), Time.Virtual);
        Cable.emplace(&*Chip);
        Port.Attach(&*Cable);
        LptDriver = &Port;
        Window->show();
        QCoreApplication::processEvents();
        ASSERT_NE(Window->Programmer, nullptr);
        // The start-up advert steps aside, so the keys reach the window.
        ASSERT_NE(Window->Form2, nullptr);
        PutAdvertAside();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Window->Dispatch([&] {
            Window->SwitchDevice(device, "");
            Window->Programmer->Open();
            Window->EndOp("", "");
        });
        Window->ClearStatus1Click();
        ASSERT_EQ(Window->Project->Device()->Name, device);
    }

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

    static std::vector<std::uint8_t> Bytes(const THexList& buffer) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            bytes.push_back(buffer.GetValue(a));
        return bytes;
    }

    static void FillPattern(THexList& buffer, std::uint8_t seed) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            buffer.SetValue(a, static_cast<std::uint8_t>(a * 7 + seed));
    }

    TSimPort Port;
    std::optional<TSimChip> Chip;
    std::optional<TSimCable> Cable;
};

TEST_F(ChipCommands, FlashProgramVerifyAndReadThroughTheirShortcuts) {
    Start("ATtiny13");
    THexList& flash = Window->Project->FlashBuffer;
    FillPattern(flash, 3);
    const std::vector<std::uint8_t> image = Bytes(flash);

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
    EXPECT_EQ(Bytes(flash), Chip->Flash());
    EXPECT_TRUE(AllStatus(flash, ps_read));
}

TEST_F(ChipCommands, EEPROMProgramVerifyAndReadThroughTheirShortcuts) {
    Start("ATtiny13");
    THexList& eeprom = Window->Project->EEPROMBuffer;
    FillPattern(eeprom, 0x40);
    const std::vector<std::uint8_t> image = Bytes(eeprom);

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
    EXPECT_EQ(Bytes(eeprom), Chip->Eeprom());
    for (std::uint32_t a = 0; a < eeprom.Size(); ++a)
        EXPECT_NE(eeprom.GetStatus(a), ps_verified) << a;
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
    });
    Key(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(busyWhenPressed.has_value());
    EXPECT_TRUE(*busyWhenPressed);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Flash: Programming");
    EXPECT_TRUE(StartsWith(log[1], "Flash: Programming Complete - ")) << log[1];
    EXPECT_EQ(Chip->Flash(), Bytes(Window->Project->FlashBuffer));

    // Once idle the same key works.
    Key(Qt::Key_F9);
    EXPECT_TRUE(StartsWith(LastLog(), "Run Mode: Operation Complete - ")) << LastLog();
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
    EXPECT_EQ(Chip->Flash(), Bytes(flash));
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

} // namespace
