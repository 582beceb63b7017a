#include "WhenShown.h"

#include "dialogs/AutoProgramDialog.h"
#include "dialogs/CalibrationLocationDialog.h"
#include "dialogs/HexEdit.h"
#include "dialogs/QtText.h"
#include "model/Device.h"
#include "model/SettingsStore.h"
#include "programmer/ParallelPortDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<int> CheckedSteps(const TAutoProgramDialog& dialog) {
    std::vector<int> items;
    for (int item = 0; item < AutoProgramStepCount; ++item)
        if (dialog.Checked(item)) items.push_back(item);
    return items;
}

std::string Group1Text(const TISPSettings& store, const std::string& section, const std::string& key) {
    for (const TSetting& entry : store.Entries())
        if (entry.Section == section && entry.Key == key)
            return entry.Value.Text() + (entry.Group == EnvironmentGroup ? "" : " (group 0)");
    return "<none>";
}

TEST(AutoProgramDialog, OlderKeysAreReadIntoTheirStepsAndOkStoresTheNewLayout) {
    TISPSettings settings;
    settings.WriteValue("AUTOPROGRAM", "3", true, EnvironmentGroup);
    TAutoProgramDialog dialog(settings);
    WhenShown<TAutoProgramDialog>([](TAutoProgramDialog& shown) {
        EXPECT_EQ(FromQ(shown.CheckListBox1->item(as_ProgramFlash)->text()), "Program Flash Memory");
        EXPECT_EQ(CheckedSteps(shown), std::vector<int>{as_ProgramFlash});
        shown.Button1->click();
    });
    dialog.Execute(true, false, settings);
    EXPECT_EQ(Group1Text(settings, "PROJECT", "Version"), "2");
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "6"), "True");
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "1"), "False");
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "12"), "False");
}

TEST(AutoProgramDialog, EveryOlderKeyNamesOneStep) {
    const std::pair<const char*, int> keys[] = {
        {"0", as_ReloadFiles},      {"1", as_ReadEEPROM},      {"2", as_EraseDevice},
        {"10", as_CopyCalibration}, {"9", as_IncrementSerial}, {"3", as_ProgramFlash},
        {"4", as_VerifyFlash},      {"5", as_ProgramEEPROM},   {"6", as_VerifyEEPROM},
        {"7", as_ProgramFuses},     {"8", as_ProgramLockbits}, {"11", as_Run},
    };
    for (const char* version : {"", "1", "0", "3"}) {
        for (const auto& [key, item] : keys) {
            TISPSettings settings;
            if (*version) settings.WriteValue("PROJECT", "Version", version, EnvironmentGroup);
            settings.WriteValue("autoprogram", key, "true", EnvironmentGroup);
            TAutoProgramDialog dialog(settings);
            dialog.LoadChoice(settings);
            EXPECT_EQ(CheckedSteps(dialog), std::vector<int>{item})
                << "version " << version << " key " << key;
        }
    }
}

TEST(AutoProgramDialog, VersionTwoKeysAreTheItemIndexesAndSavingKeepsGroups) {
    TISPSettings settings;
    settings.WriteValue("PROJECT", "Version", 2, EnvironmentGroup);
    settings.WriteValue("AUTOPROGRAM", "1", "True", EnvironmentGroup);
    settings.WriteValue("AUTOPROGRAM", "12", "True", ProjectGroup);
    settings.WriteValue("AUTOPROGRAM", "5", "no", EnvironmentGroup); // not a Boolean: false
    TAutoProgramDialog dialog(settings);
    dialog.LoadChoice(settings);
    EXPECT_EQ(CheckedSteps(dialog), (std::vector<int>{as_ProgramFusesFirst, as_Run}));

    dialog.SetChecked(as_Run, false);
    dialog.SetChecked(as_VerifyFlash, true);
    dialog.SaveOptions();
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "12"), "False (group 0)");
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "7"), "True");
    TAutoProgramDialog again(settings);
    again.LoadOptions(settings);
    EXPECT_EQ(CheckedSteps(again), (std::vector<int>{as_ProgramFusesFirst, as_VerifyFlash}));
}

TEST(AutoProgramDialog, PreparesTheListAndLeavesTheStoreAloneWithoutOk) {
    TISPSettings settings;
    settings.WriteValue("PROJECT", "Version", 2, EnvironmentGroup);
    for (int item = 0; item < AutoProgramStepCount; ++item)
        settings.WriteValue("AUTOPROGRAM", std::to_string(item), true, EnvironmentGroup);
    const std::vector<TSetting> before = settings.Entries();
    SpeedIndex = 5;
    TAutoProgramDialog dialog(settings);
    EXPECT_EQ(FromQ(dialog.windowTitle()), "Auto Program Options");
    // A dialog border: a title, no title-bar button, a size of its own.
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                        Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint,
                                        Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(dialog.windowFlags().testFlag(button)) << button;
    EXPECT_EQ(dialog.scksel->currentIndex(), -1);
    dialog.SetStepEnabled(as_ReloadFiles, false);
    dialog.SetStepEnabled(as_ProgramFuses, false);
    dialog.SetStepEnabled(as_CopyCalibration, false);
    WhenShown<TAutoProgramDialog>([](TAutoProgramDialog& shown) {
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
        EXPECT_EQ(FromQ(shown.CheckListBox1->item(as_ProgramFlash)->text()), "Program & Verify Flash Memory");
        EXPECT_EQ(FromQ(shown.scksel->currentText()), "Slow");
        // Disabled steps are unchecked, except the first.
        EXPECT_TRUE(shown.Checked(as_ReloadFiles));
        EXPECT_FALSE(shown.Checked(as_ProgramFuses));
        EXPECT_FALSE(shown.Checked(as_CopyCalibration));
        EXPECT_TRUE(shown.Checked(as_ProgramFusesFirst));
        shown.reject(); // the system close key
    });
    dialog.Execute(true, true, settings);
    EXPECT_EQ(settings.Entries().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(settings.Entries()[i].Value, before[i].Value) << before[i].Key;
    EXPECT_EQ(SpeedIndex, 5);
}

TEST(AutoProgramDialog, TheSpeedChosenInTheListIsTakenOnOk) {
    TISPSettings settings;
    SpeedIndex = 0;
    TAutoProgramDialog dialog(settings);
    WhenShown<TAutoProgramDialog>([](TAutoProgramDialog& shown) {
        EXPECT_EQ(FromQ(shown.scksel->currentText()), "Fastest (Greater than 8MHz)");
        shown.scksel->setCurrentIndex(7);
        shown.Button1->click();
    });
    dialog.Execute(true, false, settings);
    EXPECT_EQ(SpeedIndex, 7);
    SpeedIndex = 0;
}

TEST(AutoProgramDialog, ClicksOnADeviceWithoutEEPROMUncheckTheEEPROMSteps) {
    TISPSettings settings;
    TAutoProgramDialog dialog(settings);
    WhenShown<TAutoProgramDialog>([](TAutoProgramDialog& shown) {
        for (int item :
             {as_ReadEEPROM, as_EraseDevice, as_ProgramEEPROM, as_VerifyEEPROM, as_IncrementSerial})
            shown.CheckListBox1->item(item)->setCheckState(Qt::Checked); // as the user's clicks
        EXPECT_EQ(CheckedSteps(shown), (std::vector<int>{as_EraseDevice, as_IncrementSerial}));
        shown.Button1->click();
    });
    dialog.Execute(false, false, settings);
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "3"), "True");
    EXPECT_EQ(Group1Text(settings, "AUTOPROGRAM", "2"), "False");
}

class CalibrationDialog : public testing::Test {
protected:
    static void SetUpTestSuite() { CreateDeviceList(); }
    static const TDevice& Device(const char* name) { return *DeviceList->FindByName(name, 0x02); }
    static std::string Edit(const Tcalibrcform& form) { return FromQ(form.HexEdit1->text()); }
    static int Checked(const Tcalibrcform& form) {
        const QRadioButton* buttons[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3,
                                         form.RadioButton4};
        for (int i = 0; i < 4; ++i)
            if (buttons[i]->isChecked()) return i + 1;
        return 0;
    }
};

TEST_F(CalibrationDialog, ShowsTheStoredAddressClampedAndTheEndsAsThisDevicesLastAddress) {
    struct Case {
        std::uint8_t mode;
        std::int32_t location;
        int checked;
        const char* shown;
        bool editable;
    };
    // ATmega8: 8 KB flash, 512 bytes EEPROM; 1FFFFh and FFFh are the ends of the bigger ATmega128.
    const Case cases[] = {
        {0, -1, 1, "1FFF", false},    {1, -1, 1, "1FFF", false},      {2, -1, 2, "1FF", false},
        {3, -1, 3, "0", true},        {4, -1, 4, "0", true},          {3, 0x7FFF, 3, "1FFF", true},
        {3, 0x100, 3, "100", true},   {4, 0x7FFF, 4, "1FF", true},    {3, -7, 3, "0", true},
        {1, 0x100, 1, "1FFF", false}, {1, 0x1FFFF, 1, "1FFF", false}, {0, 0x100, 1, "1FFF", false},
        {2, 0x10, 2, "1FF", false},   {2, 0xFFF, 2, "1FF", false},    {5, 0x20, 1, "1FFF", false},
    };
    for (const Case& c : cases) {
        Tcalibrcform form;
        std::uint8_t mode = c.mode;
        std::int32_t location = c.location;
        WhenShown<Tcalibrcform>([&c](Tcalibrcform& shown) {
            EXPECT_EQ(Checked(shown), c.checked);
            EXPECT_EQ(Edit(shown), c.shown);
            EXPECT_EQ(shown.HexEdit1->isEnabled(), c.editable);
            EXPECT_TRUE(shown.RadioButton2->isEnabled());
            shown.Button2->click();
        });
        EXPECT_FALSE(form.Execute(Device("ATmega8"), 0x2000, 0x200, mode, location));
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(location, c.location);
    }
}

TEST_F(CalibrationDialog, OkReturnsTheCheckedModeAndTheAddress) {
    Tcalibrcform form;
    std::uint8_t mode = 0;
    std::int32_t location = -1;
    WhenShown<Tcalibrcform>([](Tcalibrcform& shown) {
        EXPECT_EQ(FromQ(shown.windowTitle()), "Configure Internal RC Calibrator");
        EXPECT_EQ(FromQ(shown.Label3->text()), "The ATmega8 has 4 Calibration bytes");
        shown.RadioButton4->click();
        shown.HexEdit1->setText("1F0");
        shown.RadioButton3->click(); // the address stays
        EXPECT_EQ(Edit(shown), "1F0");
        shown.RadioButton2->click(); // the end of the EEPROM
        EXPECT_EQ(Edit(shown), "1FF");
        shown.RadioButton3->click();
        shown.HexEdit1->setText("ABC");
        shown.Button1->click();
    });
    ASSERT_TRUE(form.Execute(Device("ATmega8"), 0x2000, 0x200, mode, location));
    EXPECT_EQ(mode, cm_CustomFlash);
    EXPECT_EQ(location, 0xABC);
}

TEST_F(CalibrationDialog, OkOnAnEndReturnsThisDevicesLastAddressWhateverWasStored) {
    const struct {
        std::uint8_t Mode;
        std::int32_t Stored;
        std::uint8_t ModeAfter;
        std::int32_t LocationAfter;
    } cases[] = {
        {cm_EndOfFlash, 0x1FFFF, cm_EndOfFlash, 0x1FFF},
        {cm_EndOfFlash, 0x100, cm_EndOfFlash, 0x1FFF},
        {cm_EndOfEEPROM, 0x10, cm_EndOfEEPROM, 0x1FF},
        {cm_None, 0x100, cm_EndOfFlash, 0x1FFF},
        {cm_CustomFlash, 0x100, cm_CustomFlash, 0x100},
        {cm_CustomEEPROM, 0x7FFF, cm_CustomEEPROM, 0x1FF},
        {5, 0x20, cm_EndOfFlash, 0x1FFF}, // the instruction form, which the dialog does not offer
    };
    for (const auto& c : cases) {
        Tcalibrcform form;
        std::uint8_t mode = c.Mode;
        std::int32_t location = c.Stored;
        WhenShown<Tcalibrcform>([](Tcalibrcform& shown) { shown.Button1->click(); });
        ASSERT_TRUE(form.Execute(Device("ATmega8"), 0x2000, 0x200, mode, location));
        EXPECT_EQ(mode, c.ModeAfter) << int{c.Mode} << " " << c.Stored;
        EXPECT_EQ(location, c.LocationAfter) << int{c.Mode} << " " << c.Stored;
    }
}

TEST_F(CalibrationDialog, ADeviceWithoutEEPROMOffersOnlyTheFlash) {
    for (std::uint8_t stored : {cm_EndOfEEPROM, cm_CustomEEPROM}) {
        Tcalibrcform form;
        std::uint8_t mode = stored;
        std::int32_t location = 0x100;
        WhenShown<Tcalibrcform>([](Tcalibrcform& shown) {
            EXPECT_EQ(Checked(shown), 1);
            EXPECT_EQ(Edit(shown), "3FF");
            EXPECT_FALSE(shown.RadioButton2->isEnabled());
            EXPECT_FALSE(shown.RadioButton4->isEnabled());
            EXPECT_TRUE(shown.RadioButton3->isEnabled());
            shown.Button2->click();
        });
        // ATtiny13: 1 KB flash; its EEPROM is taken away here to stand for a device without one.
        EXPECT_FALSE(form.Execute(Device("ATtiny13"), 0x400, 0, mode, location));
        EXPECT_EQ(mode, cm_None);
        EXPECT_EQ(location, NoCalibrationLocation);
    }
}

} // namespace
