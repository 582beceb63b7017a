#include "MainWindowRig.h"

#include "dialogs/HexWindow.h"
#include "fuses/BaseFusePage.h"
#include "fuses/GeneralFusePage.h"
#include "fuses/RadioGroup.h"
#include "fuses/Tiny12FusePage.h"
#include "model/HexConversions.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace {

constexpr ProgrammerKind CableKind = 0x02;

class MainSwitch : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        Devices = DeviceList;
        Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
        Start();
        ASSERT_NE(Window->FusePage(), nullptr);
        Window->ClearStatus1Click();
    }
    void TearDown() override {
        DeviceList = Devices;
        MainWindowRig::TearDown();
    }

    // The compiled-in devices and, after them, devices a test describes itself.
    void UseOwnDevices(std::vector<std::unique_ptr<TDevice>> extra) {
        BuildDeviceList(OwnDevices);
        for (auto& device : extra)
            OwnDevices.Add(std::move(device));
        DeviceList = &OwnDevices;
    }
    static std::unique_ptr<TDevice> OwnDevice(const std::string& name, std::int32_t eepromSize,
                                              std::uint32_t features, std::unique_ptr<TFuseOptions> lowFuses,
                                              TFuseFormClass page) {
        std::vector<std::unique_ptr<TDeviceOptions>> options;
        options.push_back(std::make_unique<TDeviceOptions>(CableKind, features, std::move(lowFuses), nullptr,
                                                           nullptr, nullptr, TTimings(9, 5, 9)));
        auto device = std::make_unique<TDevice>(name, CableKind, 0, 2048, eepromSize, std::move(options));
        device->SetFuseFormCreator(page);
        return device;
    }

    // A switch as the program's callers run it, the frame ended by the caller.
    void Switch(const std::string& device, const std::string& hardware) {
        Window->Dispatch([&] {
            Window->SwitchDevice(device, hardware);
            Window->EndOp("", "");
        });
    }
    bool TabShown(QWidget* page) const {
        const int index = Window->PageControl1->indexOf(page);
        return Window->PageControl1->isTabVisible(index) && Window->PageControl1->isTabEnabled(index);
    }
    const TDevice* CurrentDevice() const { return Window->Project->Device(); }

    // The compiled-in list, restored after a test that swapped in its own.
    const TDeviceList* Devices = nullptr;
    TDeviceList OwnDevices;
};

TEST_F(MainSwitch, PickingADeviceSwitchesConnectsAndReportsTheChip) {
    Window->Project->FlashBuffer.SetValue(0, 0x12);
    Pick(Window->DeviceSelector, "ATmega16");
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Attempting to switch to Device:ATmega16 Hardware:HALVEX");
    EXPECT_TRUE(log[1].starts_with(DetectedReport("ATmega128", "1E9702"))) << log[1];
    EXPECT_FALSE(Window->Busy());

    EXPECT_EQ(CurrentDevice()->Name, "ATmega16");
    EXPECT_EQ(Window->Programmer->Device, CurrentDevice());
    const THexList& flash = Window->Project->FlashBuffer;
    ASSERT_EQ(flash.Size(), 16384u);
    EXPECT_EQ(Window->Project->EEPROMBuffer.Size(), 512u);
    EXPECT_EQ(flash.GetValue(0), 0xFF);
    EXPECT_EQ(flash.GetStatus(0), ps_normal);
    EXPECT_EQ(Window->FlashViewer->GetData(), &flash);
    EXPECT_NE(dynamic_cast<Tatmega128f*>(Window->FusePage()), nullptr);
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega16");
}

TEST_F(MainSwitch, RepickingTheSelectedEntryChangesNothing) {
    const TISPProgrammer* programmer = Window->Programmer.get();
    const TBaseFuseForm* page = Window->FusePage();
    Pick(Window->DeviceSelector, "ATmega128");
    Pick(Window->HardwareSelector, "HALVEX");
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Window->Programmer.get(), programmer);
    EXPECT_EQ(Window->FusePage(), page);
}

TEST_F(MainSwitch, RefillingAndSelectingStartNoSwitch) {
    Switch("ATmega16", "HALVEX");
    // Only the frame's own line: the refill and the selections emitted no user action.
    EXPECT_EQ(Log(), std::vector<std::string>{"Attempting to switch to Device:ATmega16 Hardware:HALVEX"});
    EXPECT_EQ(Window->DeviceSelector->count(), static_cast<int>(DeviceList->NamesForKind(CableKind).size()));
    EXPECT_EQ(Window->HardwareSelector->count(), 1);
}

TEST_F(MainSwitch, SpeedAndResetDelayRules) {
    const std::string slower = "A slower speed has been selected because an older device was selected";
    struct TCase {
        const char* Device;
        int StoredSpeed;
        int Speed;
        int Delay;
        bool SlowerHint;
    };
    const TCase cases[] = {
        {"ATtiny12", 0, 1, 50, true},     {"ATtiny12", 3, 3, 50, true},     {"ATtiny12", 7, 7, 50, true},
        {"AT90S8515", 0, 1, 50, true},    {"ATtiny2313", 0, 5, 50, false},  {"ATtiny2313", 7, 7, 50, false},
        {"MIRVELM162", 2, 2, 250, false}, {"MIRVEL8515", 2, 2, 250, false}, {"ATmega16", 2, 2, 50, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Device);
        Window->Settings.WriteValue("HALVEX", "SCKSLOWDOWN", c.StoredSpeed, EnvironmentGroup);
        Window->Settings.WriteValue("HALVEX", "RESETDELAY", 50, EnvironmentGroup);
        Window->HintLabel->setText("HINTS:");
        // The programmer stays, so the stored speed is what the switch loads.
        Switch(c.Device, "");
        ASSERT_EQ(CurrentDevice()->Name, c.Device);
        EXPECT_EQ(SpeedIndex, c.Speed);
        EXPECT_EQ(ResetDelay, c.Delay);
        // The rules reach the driver's section of the environment.
        EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "SCKSLOWDOWN", -1), c.Speed);
        EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "RESETDELAY", -1), c.Delay);
        EXPECT_EQ(FromQ(Window->HintLabel->text()), c.SlowerHint ? "HINT: " + slower : "HINTS:");
    }
}

TEST_F(MainSwitch, TheNextOpenUsesTheDevicesResetDelay) {
    Pick(Window->DeviceSelector, "MIRVELM162");
    EXPECT_EQ(ResetDelay, 250);
    EXPECT_TRUE(LastLog().starts_with(DetectedReport("ATmega128", "1E9702"))) << LastLog();
}

TEST_F(MainSwitch, ADeviceWithoutEEPROMHidesItsPageAndAnotherBringsItBack) {
    std::vector<std::unique_ptr<TDevice>> extra;
    extra.push_back(OwnDevice("NOEEPROM", 0, 0, nullptr, TFuseFormClass::TBaseFuseForm));
    UseOwnDevices(std::move(extra));
    Switch("NOEEPROM", "HALVEX");
    ASSERT_EQ(CurrentDevice()->Name, "NOEEPROM");
    EXPECT_FALSE(TabShown(Window->EEPROMTab));
    EXPECT_EQ(Window->EEPROMViewer->GetData(), nullptr);
    EXPECT_TRUE(TabShown(Window->FlashTab));
    EXPECT_EQ(Window->FlashViewer->GetData(), &Window->Project->FlashBuffer);
    // Options without a lock-bit description give the page the plain lock layout.
    EXPECT_EQ(Window->FusePage()->LockLayout(), "11111UT1");
    EXPECT_EQ(Window->FusePage()->GetLockBits(), 0xFF);

    Switch("ATmega128", "");
    EXPECT_TRUE(TabShown(Window->EEPROMTab));
    EXPECT_EQ(Window->EEPROMViewer->GetData(), &Window->Project->EEPROMBuffer);
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->FlashTab);
}

TEST_F(MainSwitch, TheFusePageShowsTheDevicesLayoutsAndDefaults) {
    for (const char* name : {"ATmega128", "ATtiny2313", "ATtiny12", "AT90S8515", "ATmega16"}) {
        SCOPED_TRACE(name);
        Switch(name, "");
        const TDevice& device = *CurrentDevice();
        const TDeviceOptions& options = *device.GetOptions(CableKind);
        TBaseFuseForm& page = *Window->FusePage();
        EXPECT_EQ(page.parentWidget(), Window->FusesHolder);
        if (options.Features & dfWriteLowFuse) {
            EXPECT_EQ(page.LowLayout(), options.LowFuses->WriteLayout);
            EXPECT_EQ(page.GetFuses(ForSaving), options.LowFuses->Default);
        }
        if (options.Features & dfExtendedFuse) {
            EXPECT_EQ(page.GetExtFuses(ForSaving), options.ExtFuses->Default);
        }
        if (options.Features & dfHighFuse) {
            EXPECT_EQ(page.GetHighFuses(ForSaving), options.HighFuses->Default);
        }
        ASSERT_NE(options.LockBits, nullptr);
        EXPECT_EQ(page.LockLayout(), options.LockBits->WriteLayout);
        EXPECT_EQ(page.GetLockBits(), BinStrToInt(options.LockBits->Default));
    }
}

TEST_F(MainSwitch, TheTinyPageIsWordedForTheDeviceSwitchedTo) {
    Switch("ATtiny12", "");
    auto* page = dynamic_cast<Tftiny1011*>(Window->FusePage());
    ASSERT_NE(page, nullptr);
    const auto levels = page->BodLevel->findChildren<QRadioButton*>();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front()->text(), "1.8v (Fuse Clear)");
}

TEST_F(MainSwitch, ALowerCaseNameWithoutHardwareKeepsTheProgrammer) {
    const TISPProgrammer* programmer = Window->Programmer.get();
    Switch("atmega16", "");
    EXPECT_EQ(Log().front(), "Attempting to switch to Device:atmega16 Hardware:");
    EXPECT_EQ(Window->Programmer.get(), programmer);
    EXPECT_EQ(CurrentDevice()->Name, "ATmega16");
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega16");
}

TEST_F(MainSwitch, UnknownNamesFallBackToTheFirstHardwareAndItsFirstDevice) {
    Switch("ATmega999", "NOSUCHCABLE");
    EXPECT_EQ(Window->Programmer->HardwareName, "HALVEX");
    EXPECT_EQ(CurrentDevice()->Name, "ATtiny12");
    EXPECT_EQ(Selected(Window->HardwareSelector), "HALVEX");
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATtiny12");
}

TEST_F(MainSwitch, AFailedSwitchKeepsThePreviousDeviceAndAUsableWindow) {
    // A low-fuse default one bit short of its layout: the page refuses it.
    std::vector<std::unique_ptr<TDevice>> extra;
    extra.push_back(OwnDevice("BROKEN", 128, dfWriteLowFuse,
                              std::make_unique<TFuseOptions>("IHSRFCBA", "IHSRFCBA", "", "", "1110000"),
                              TFuseFormClass::Tatmega128f));
    UseOwnDevices(std::move(extra));
    Switch("ATmega128", "HALVEX"); // the selector now offers the device
    const TBaseFuseForm* page = Window->FusePage();
    const THexList* flash = &Window->Project->FlashBuffer;
    Window->Project->FlashBuffer.SetValue(0, 0x12);

    Pick(Window->DeviceSelector, "BROKEN");
    EXPECT_EQ(Window->StatusText().substr(0, 2), "2|");
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Window->DeviceSelector->isEnabled());
    EXPECT_EQ(Window->FusePage(), page);
    EXPECT_TRUE(page->isVisibleTo(Window->FusesHolder));
    EXPECT_EQ(CurrentDevice()->Name, "ATmega128");
    EXPECT_EQ(Window->Programmer->Device, CurrentDevice());
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(0), 0x12);
    EXPECT_EQ(Window->FlashViewer->GetData(), flash);
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega128");

    // The user can go on: the next pick switches and connects, with the settings kept.
    Pick(Window->DeviceSelector, "ATmega16");
    EXPECT_EQ(CurrentDevice()->Name, "ATmega16");
    EXPECT_EQ(ResetDelay, 50);
    EXPECT_TRUE(LastLog().starts_with(DetectedReport("ATmega128", "1E9702"))) << LastLog();
}

} // namespace

// A switch empties both buffers, so the caption no longer names the file either was loaded from,
// whichever page is in front when it happens.
TEST_F(MainSwitch, ASwitchThatEmptiesTheBuffersClearsTheFileFromTheCaption) {
    WriteText(PathOf("image.hex"), ":0400000001020304F2\r\n:00000001FF\r\n");
    const struct {
        bool (TMain::*Load)(const std::string&);
        QWidget* TMain::*Page;
        const char* Caption;
    } cases[] = {
        {&TMain::LoadFlashFile, &TMain::StatusSheet, "Halvex - Flash: "},
        {&TMain::LoadFlashFile, &TMain::FlashTab, "Halvex - Flash: "},
        {&TMain::LoadEEPROMFile, &TMain::EEPROMTab, "Halvex - EEPROM: "},
    };
    for (const auto& c : cases) {
        Window->Dispatch([&] { (Window.get()->*c.Load)(PathOf("image.hex")); });
        Window->PageControl1->setCurrentWidget(Window.get()->*c.Page);
        ASSERT_TRUE(FromQ(Window->windowTitle()).starts_with(c.Caption)) << FromQ(Window->windowTitle());
        const bool on16 = Selected(Window->DeviceSelector) == "ATmega16";
        Pick(Window->DeviceSelector, on16 ? "ATmega128" : "ATmega16");
        EXPECT_EQ(FromQ(Window->windowTitle()), "Halvex") << c.Caption;
        EXPECT_EQ(Window->CaptionFile(), "");
    }
}
