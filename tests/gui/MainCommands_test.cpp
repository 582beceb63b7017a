// The device commands against a programmer that records its calls: which commands each device
// offers, what each command asks of the programmer and in which order, and what it reports.

#include "CommandsFixture.h"
#include "RecordingProgrammer.h"

#include "fuses/BaseFusePage.h"
#include "model/HexConversions.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using DeviceCommands = CommandsTest;

using Names = std::vector<std::string>;

// Every device offers these; fuses, lock bits and calibration follow the device's features.
const Names Always = {"DeviceErase", "ProgramFlash", "ProgramEEPROM", "ReadFlash",        "ReadEEPROM",
                      "VerifyFlash", "Verifyeeprom", "DeviceRun",     "ProgrammerOptions"};

Names With(Names names, const Names& more) {
    names.insert(names.end(), more.begin(), more.end());
    std::vector<std::string> ordered;
    for (const std::string& command : CommandNames)
        if (std::find(names.begin(), names.end(), command) != names.end()) ordered.push_back(command);
    return ordered;
}

TEST_F(DeviceCommands, EachDeviceEnablesTheCommandsOfItsFeatures) {
    const struct {
        const char* Device;
        Names Enabled;
    } cases[] = {
        {"ATmega128",
         With(Always, {"ProgramLockbits", "ProgramFuses", "ReadLockBits", "ReadFuses", "ReadCal"})},
        // Calibration by the one-byte feature alone.
        {"ATtiny12",
         With(Always, {"ProgramLockbits", "ProgramFuses", "ReadLockBits", "ReadFuses", "ReadCal"})},
        // No calibration byte at all.
        {"ATmega161", With(Always, {"ProgramLockbits", "ProgramFuses", "ReadLockBits", "ReadFuses"})},
        // Lock bits may be written only.
        {"AT90S1200", With(Always, {"ProgramLockbits"})},
    };
    for (const auto& c : cases) {
        Use(c.Device);
        EXPECT_EQ(EnabledCommands(), c.Enabled) << c.Device;
    }
}

TEST_F(DeviceCommands, NothingIsEnabledWithoutProgrammerOrWhileBusy) {
    EXPECT_EQ(EnabledCommands(), Names{});
    Use("ATmega128");
    Window->StartOp("Flash: Programming", "");
    EXPECT_EQ(EnabledCommands(), Names{});
    // The pop-up items follow their commands.
    for (QMenu* popup : {Window->FLASHPOPUP, Window->EEPROMPOPUP})
        for (QAction* item : popup->actions())
            EXPECT_FALSE(!item->isSeparator() && item->isEnabled()) << FromQ(item->text());
    Window->EndOp("", "");
    EXPECT_EQ(EnabledCommands().size(), 14u);
}

TEST_F(DeviceCommands, MenusPopUpsShortcutsAndHints) {
    QMenu* device = nullptr;
    for (QAction* item : Window->menuBar()->actions())
        if (item->text() == "&Device") device = item->menu();
    ASSERT_NE(device, nullptr);
    const auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* item : menu->actions())
            list << item->text();
        return list;
    };
    EXPECT_EQ(texts(device),
              (QStringList{"&Erase", "Copy RC &Calibration Byte", "&Program", "&Read", "&Verify", "R&un", "",
                           "&Auto Program", "Auto Program &Options..."}));
    const auto sub = [&](int index) { return device->actions()[index]->menu(); };
    EXPECT_EQ(texts(sub(2)), (QStringList{"&Flash", "&EEPROM", "Security &Lockbits", "&Fuses"}));
    EXPECT_EQ(texts(sub(3)),
              (QStringList{"&Flash", "&EEPROM", "Security &Lockbits", "&Fuses", "RC &Calibration Byte"}));
    EXPECT_EQ(texts(sub(4)), (QStringList{"&Flash", "&EEPROM"}));
    EXPECT_EQ(sub(2)->actions()[0], Action("ProgramFlash"));
    EXPECT_EQ(sub(4)->actions()[1], Action("Verifyeeprom"));
    EXPECT_EQ(device->actions()[7], Action("AutoProgram"));

    QMenu* view = nullptr;
    for (QAction* item : Window->menuBar()->actions())
        if (item->text() == "&View") view = item->menu();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(texts(view).contains("&Setup"));
    EXPECT_TRUE(texts(view).contains("&Information"));

    // After the buffer-file entries and a separator.
    EXPECT_EQ(texts(Window->FLASHPOPUP).mid(3),
              (QStringList{"", "Program Flash\tCtrl+Shift+F6", "Verify Flash\tF6", "Read Flash\tCtrl+F6"}));
    EXPECT_EQ(texts(Window->EEPROMPOPUP).mid(3),
              (QStringList{"", "Program EEPROM\tCtrl+Shift+F7", "Verify EEPROM\tF7", "Read EEPROM\tCtrl+F7"}));

    const struct {
        const char* Name;
        const char* Shortcut;
        const char* Hint;
    } rows[] = {
        {"DeviceErase", "", "Perform bulk erase on device"},
        {"ProgramFlash", "Ctrl+Shift+F6; Ctrl+Alt+F6", "Program devices Flash memory area"},
        {"ProgramEEPROM", "Ctrl+Shift+F7; Ctrl+Alt+F7", "Program device EEPROM area"},
        {"ProgramLockbits", "", "Program devices security fuses"},
        {"ProgramFuses", "", "Program device configuration fuses"},
        {"ReadFlash", "Ctrl+F6", "Read flash memory"},
        {"ReadEEPROM", "Ctrl+F7", "Read eeprom area"},
        {"ReadFuses", "", "Read fuses"},
        {"VerifyFlash", "F6", "Verify flash"},
        {"Verifyeeprom", "F7", "Verify EEPROM"},
        {"DeviceRun", "F9", "Allow target to run"},
    };
    for (const auto& row : rows) {
        const QStringList keys = [&] {
            QStringList list;
            for (const QKeySequence& key : Action(row.Name)->shortcuts())
                list << key.toString(QKeySequence::PortableText);
            return list;
        }();
        EXPECT_EQ(keys.join("; "), row.Shortcut) << row.Name;
        EXPECT_EQ(FromQ(Action(row.Name)->statusTip()), row.Hint) << row.Name;
    }
    EXPECT_EQ(Action("ProgrammerOptions")->text(), "&Options");
    // Disabled from the start until the first update finds a device with calibration bytes.
    EXPECT_FALSE(Action("ReadCal")->isEnabled());
}

using Execute = void (TMain::*)();

TEST_F(DeviceCommands, CallOrderAndReportPerFeatureSet) {
    const struct {
        const char* Device;
        Execute Command;
        Names Calls;
        const char* Logged;
        const char* StatusLine;
    } cases[] = {
        {"ATmega128",
         &TMain::ProgramFusesExecute,
         {"ProgramFuses low E1", "ProgramHighFuses 99", "ProgramFuses ext FD"},
         "Fuses: Programmed -  Fuses=11100001 HighFuses=10011001 ExtFuses=11111101 - 00:00",
         "Fuses: Programmed -  Fuses=11100001 HighFuses=10011001 ExtFuses=11111101 - 00:00"},
        {"ATtiny12",
         &TMain::ProgramFusesExecute,
         {"ProgramFuses low 52"},
         "Fuses: Programmed -  Fuses=01010010 - 00:00",
         "Fuses: Programmed -  Fuses=01010010 - 00:00"},
        // The readings go to the log; the status line keeps the short message.
        {"ATmega128",
         &TMain::ReadFusesExecute,
         {"ReadFuses low", "ReadHighFuses", "ReadFuses ext"},
         "Fuses: Read Complete - Fuses=11100100 HighFuses=10001001 ExtFuses=11111111  - 00:00",
         "Fuses: Read Complete"},
        // The extended fuse through the high-fuse instruction is not this hardware's way.
        {"ATmega16",
         &TMain::ReadFusesExecute,
         {"ReadFuses low", "ReadHighFuses"},
         "Fuses: Read Complete - Fuses=11100100 HighFuses=10001001  - 00:00",
         "Fuses: Read Complete"},
        {"ATmega128",
         &TMain::ProgramLockbitsExecute,
         {"ProgramLockBits FF"},
         "Lockbits: Programming Complete - Lockbits=11111111 - 00:00",
         "Lockbits: Programming Complete - Lockbits=11111111 - 00:00"},
        {"ATmega128",
         &TMain::ReadLockBitsExecute,
         {"ReadLockBits"},
         "Lockbits: Read Complete- Lockbits=11111100 - 00:00",
         "Lockbits: Read Complete- Lockbits=11111100 - 00:00"},
        // Reachable from code only: without the feature nothing is read.
        {"AT90S1200",
         &TMain::ReadLockBitsExecute,
         {},
         "Lockbits: Read Complete - 00:00",
         "Lockbits: Read Complete - 00:00"},
        {"ATmega128",
         &TMain::DeviceEraseExecute,
         {"ChipErase"},
         "Erase: Complete - 00:00",
         "Erase: Complete - 00:00"},
        {"ATmega128",
         &TMain::DeviceRunExecute,
         {"RunTarget"},
         "Run Mode: Operation Complete - 00:00",
         "Run Mode: Operation Complete - 00:00"},
        {"ATmega128",
         &TMain::ReadFlashExecute,
         {"ReadFlash"},
         "Flash: Read Complete - 00:00",
         "Flash: Read Complete - 00:00"},
        {"ATmega128",
         &TMain::VerifyFlashExecute,
         {"VerifyFlash"},
         "Flash: Verify Complete - 00:00",
         "Flash: Verify Complete - 00:00"},
        {"ATmega128",
         &TMain::ProgramEEPROMExecute,
         {"ProgramEEPROM"},
         "EEPROM: Programming Complete - 00:00",
         "EEPROM: Programming Complete - 00:00"},
        {"ATmega128",
         &TMain::ReadEEPROMExecute,
         {"ReadEEPROM"},
         "EEPROM: Read Complete - 00:00",
         "EEPROM: Read Complete - 00:00"},
        {"ATmega128",
         &TMain::VerifyeepromExecute,
         {"VerifyEEPROM"},
         "EEPROM: Verify Complete - 00:00",
         "EEPROM: Verify Complete - 00:00"},
    };
    for (const auto& c : cases) {
        TRecordingProgrammer& fake = Use(c.Device);
        (Window.get()->*c.Command)();
        EXPECT_EQ(fake.Calls, c.Calls) << c.Device << " " << c.Logged;
        EXPECT_EQ(LastLog(), c.Logged) << c.Device;
        EXPECT_EQ(Window->StatusText(), std::string("0|") + c.StatusLine) << c.Device;
        EXPECT_EQ(Hint(), "HINT:  ") << c.Device;
        EXPECT_FALSE(Window->Busy());
    }
}

TEST_F(DeviceCommands, ReadingsReachTheFusePage) {
    Use("ATmega128");
    Trigger("ReadFuses");
    Trigger("ReadLockBits");
    TBaseFuseForm& page = *Window->FusePage();
    EXPECT_EQ(page.GetFuses(ForSaving), "11100100");
    EXPECT_EQ(page.GetHighFuses(ForSaving), "10001001");
    EXPECT_EQ(page.GetExtFuses(ForSaving), "11111111");
    EXPECT_EQ(page.GetLockBits(), 0xFC);
}

TEST_F(DeviceCommands, AnEmptyFlashBufferIsNotProgrammed) {
    TRecordingProgrammer& fake = Use("ATmega128");
    Trigger("ProgramFlash");
    EXPECT_EQ(fake.Calls, Names{});
    EXPECT_EQ(Window->StatusText(), "2|Flash Buffer is Empty");
    EXPECT_EQ(Hint(), "HINT: The flash buffer contains all FFh values and this is the default state of an "
                      "erased AVR");
    EXPECT_EQ(Log(), (Names{"Flash: Programming", "Flash Buffer is Empty"}));
    EXPECT_FALSE(Window->Busy());

    Window->Project->FlashBuffer.SetValue(0x100, 0x0C);
    Trigger("ProgramFlash");
    EXPECT_EQ(fake.Calls, Names{"ProgramFlash"});
    EXPECT_EQ(LastLog(), "Flash: Programming Complete - 00:00");
}

// A read that fails halfway shows nothing of what it got: the buffer is as it was before the command.
TEST_F(DeviceCommands, AFailedReadLeavesTheBufferAsItWas) {
    class TFailingRead : public TRecordingProgrammer {
    public:
        void ReadFlash(THexList& buffer) override { Fail(buffer); }
        void ReadEEPROM(THexList& buffer) override { Fail(buffer); }

    private:
        static void Fail(THexList& buffer) {
            buffer.SetValue(0, 0x12);
            throw EISPException("Target not responding", "HALVEX", "");
        }
    };
    Window->Project = std::make_unique<TPiroxProject>();
    Window->Programmer = std::make_unique<TFailingRead>();
    Window->SwitchDevice("ATmega128", "");
    Window->EndOp("", "");
    for (const bool flash : {true, false}) {
        SCOPED_TRACE(flash ? "flash" : "EEPROM");
        THexList& buffer = flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
        buffer.SetValue(5, 0x55);
        buffer.SetStatus(5, ps_verified);
        Trigger(flash ? "ReadFlash" : "ReadEEPROM");
        EXPECT_EQ(buffer.GetValue(0), 0xFF);
        EXPECT_EQ(buffer.GetValue(5), 0x55);
        EXPECT_EQ(buffer.GetStatus(5), ps_verified);
        EXPECT_EQ(Window->StatusText(), "2|HALVEX: Target not responding");
        EXPECT_FALSE(Window->Busy());
    }
}

TEST_F(DeviceCommands, AFuseReadThatFailsHalfwayLeavesThePageAsItWas) {
    class TFailingHighFuse : public TRecordingProgrammer {
    public:
        std::uint8_t ReadFuses(bool) override { return 0x00; }
        std::uint8_t ReadHighFuses() override { throw EISPException("Target not responding", "HALVEX", ""); }
    };
    Window->Project = std::make_unique<TPiroxProject>();
    Window->Programmer = std::make_unique<TFailingHighFuse>();
    Window->SwitchDevice("ATmega8", "");
    Window->EndOp("", "");
    const std::string low = Window->FusePage()->GetFuses(ForSaving);
    ASSERT_NE(low, "00000000");
    Trigger("ReadFuses");
    EXPECT_EQ(Window->FusePage()->GetFuses(ForSaving), low);
    EXPECT_EQ(Window->StatusText(), "2|HALVEX: Target not responding");
}

TEST_F(DeviceCommands, GuardsRefuseWithoutATrace) {
    const Execute all[] = {
        &TMain::DeviceEraseExecute,       &TMain::ProgramFlashExecute,     &TMain::ReadFlashExecute,
        &TMain::VerifyFlashExecute,       &TMain::ProgramEEPROMExecute,    &TMain::ReadEEPROMExecute,
        &TMain::VerifyeepromExecute,      &TMain::ProgramFusesExecute,     &TMain::ReadFusesExecute,
        &TMain::ProgramLockbitsExecute,   &TMain::ReadLockBitsExecute,     &TMain::ReadCalExecute,
        &TMain::ProgrammerOptionsExecute, &TMain::ProgrammerStatusExecute,
    };
    // No programmer and no project.
    for (Execute command : all)
        Window->Dispatch([&] { (Window.get()->*command)(); });
    EXPECT_EQ(Log(), Names{});
    EXPECT_EQ(Window->StatusText(), "");
    // Run reports in either case.
    Window->DeviceRunExecute();
    EXPECT_EQ(Log(), (Names{"Putting target in run mode", "Run Mode: Operation Complete - 00:00"}));

    // A programmer and a device, but no fuse page yet: the fuse and lock commands refuse.
    Window->ClearStatus1Click();
    Window->Project = std::make_unique<TPiroxProject>();
    Window->Project->SetDevice(*DeviceList->FindByName("ATmega128", 0x02));
    auto programmer = std::make_unique<TRecordingProgrammer>();
    TRecordingProgrammer& fake = *programmer;
    Window->Programmer = std::move(programmer);
    for (Execute command : {&TMain::ProgramFusesExecute, &TMain::ReadFusesExecute,
                            &TMain::ProgramLockbitsExecute, &TMain::ReadLockBitsExecute})
        Window->Dispatch([&] { (Window.get()->*command)(); });
    EXPECT_EQ(fake.Calls, Names{});
    EXPECT_EQ(Log(), Names{});
}

TEST_F(DeviceCommands, CalibrationBytesAreReadInsideAFrame) {
    const struct {
        const char* Device;
        const char* Text;
    } cases[] = {
        {"ATtiny12", "Calibration Bytes are: \r\n0x000=A5"},
        {"ATmega128", "Calibration Bytes are: \r\n0x000=A5\r\n0x001=A9\r\n0x002=AE\r\n0x003=B2"},
    };
    for (const auto& c : cases) {
        TRecordingProgrammer& fake = Use(c.Device);
        Script.Boxes.clear();
        bool busy = false;
        fake.OnCall = [&] { busy = Window->Busy() && !Window->CanOperate(); };
        Trigger("ReadCal");
        EXPECT_TRUE(busy) << c.Device;
        EXPECT_FALSE(Window->Busy());
        ASSERT_EQ(Script.Boxes.size(), 1u);
        EXPECT_EQ(Script.Boxes[0].Caption, "Read Calibration Byte");
        EXPECT_EQ(Script.Boxes[0].Text, c.Text);
    }
}

// The Setup button is on exactly when its action is and no frame is open.
TEST_F(DeviceCommands, TheSetupButtonFollowsItsAction) {
    QAction* setup = Action("ProgrammerOptions");
    // Before start-up has bound a programmer.
    Window->RunUpdates();
    EXPECT_FALSE(setup->isEnabled());
    EXPECT_FALSE(Window->ResetButton->isEnabled());
    Window->StartOp("Reset: Resetting ISP", "");
    Window->EndOp("", "");
    EXPECT_FALSE(Window->ResetButton->isEnabled());

    TRecordingProgrammer& fake = Use("ATmega128");
    EXPECT_TRUE(setup->isEnabled());
    EXPECT_TRUE(Window->ResetButton->isEnabled());
    Window->StartOp("Flash: Programming", "");
    Window->RunUpdates();
    EXPECT_FALSE(Window->ResetButton->isEnabled());
    Window->EndOp("", "");
    EXPECT_TRUE(Window->ResetButton->isEnabled());

    // A programmer without a setup dialog.
    fake.SetOptionsAvailable(false);
    Window->RunUpdates();
    EXPECT_FALSE(Window->ResetButton->isEnabled());
    Window->StartOp("Flash: Programming", "");
    Window->EndOp("", "");
    EXPECT_FALSE(Window->ResetButton->isEnabled());
}

TEST_F(DeviceCommands, SetupButtonReportsTheChipOrTheCancel) {
    TRecordingProgrammer& fake = Use("ATmega128");
    Window->ResetButton->click();
    EXPECT_EQ(fake.Calls, (Names{"ShowOptions", "ReadSignature"}));
    EXPECT_EQ(LastLog(), "ISP Initialized; Detected Device: ATmega128 with Signature: 1E9702 - 00:00");
    EXPECT_EQ(Hint(), "HINT: If the device signatures are incorrect please check the device selected, "
                      "lockbits or speed in setup screen");

    fake.CancelOptions = true;
    fake.Calls.clear();
    Window->ClearStatus1Click();
    Trigger("ProgrammerOptions");
    EXPECT_EQ(fake.Calls, Names{"ShowOptions"});
    EXPECT_EQ(Window->StatusText(), "2|Options Cancelled");
    EXPECT_EQ(Log(), (Names{"Changing ISP Options", "Options Cancelled"}));
    EXPECT_FALSE(Window->Busy());

    // Without the programmer's setup dialog the button does nothing.
    fake.SetOptionsAvailable(false);
    fake.Calls.clear();
    Window->ResetButton->click();
    EXPECT_EQ(fake.Calls, Names{});
}

} // namespace
