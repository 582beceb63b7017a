#include "MainWindowRig.h"
#include "dialogs/HexEdit.h"
#include "dialogs/HexWindow.h"
#include "dialogs/QtText.h"
#include "dialogs/SerialBytes.h"
#include "dialogs/SerialNumbers.h"
#include "model/Exceptions.h"
#include "model/MemoryImage.h"
#include "model/SettingsStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

TEST(SerialBytes, LeadingDigitsOfThePaddedHexTextMostSignificantFirst) {
    struct Case {
        std::uint32_t serial;
        int width;
        TBytes expect;
    };
    const Case cases[] = {
        {0x1234, 2, {0x12, 0x34}},
        {0x1234, 4, {0x00, 0x00, 0x12, 0x34}},
        {0x1234, 3, {0x00, 0x12, 0x34}},
        {0, 2, {0x00, 0x00}},
        // More digits than the width: the trailing ones go.
        {0x12345, 2, {0x12, 0x34}},
        {0x1234567, 3, {0x12, 0x34, 0x56}},
        {0xFFFFFFFF, 2, {0xFF, 0xFF}},
        {0x80000000, 4, {0x80, 0x00, 0x00, 0x00}},
        {0xDEADBEEF, 4, {0xDE, 0xAD, 0xBE, 0xEF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialBytes(c.serial, c.width), c.expect) << std::hex << c.serial << " in " << c.width;
    EXPECT_EQ(SerialWidth(0), 2);
    EXPECT_EQ(SerialWidth(2), 4);
}

TEST(SerialBytes, FitsOnlyWhenEveryByteIsInside) {
    struct Case {
        std::uint32_t size, location;
        int width;
        bool fits;
    };
    const Case cases[] = {
        {0x100, 0x00, 2, true},  {0x100, 0xFE, 2, true},
        {0x100, 0xFF, 2, false}, {0x100, 0x100, 2, false},
        {0x100, 0xFC, 4, true},  {0x100, 0xFD, 4, false},
        {0, 0, 2, false},        {0x100, 0xFFFFFF, 2, false},
        {1, 0, 2, false},        {0x100, 0xFFFFFFFF, 4, false}, // no wrap of location + width
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialFits(c.size, c.location, c.width), c.fits)
            << c.size << " " << c.location << " " << c.width;
}

// The form beside two views over their own buffers, as the window binds them.
class SerialForm : public testing::Test {
protected:
    void SetUp() override {
        Flash.SetSize(0x400);
        EEPROM.SetSize(0x100);
        FlashViewer.SetData(&Flash);
        EEPROMViewer.SetData(&EEPROM);
    }

    void Click(QButtonGroup* group, int item) { group->button(item)->click(); }
    std::string Text(const THexEdit* edit) const { return FromQ(edit->text()); }
    // Every byte of the buffer that is not FFh.
    static std::map<std::uint32_t, std::uint8_t> Written(const THexList& buffer) {
        std::map<std::uint32_t, std::uint8_t> bytes;
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (buffer.GetValue(a) != 0xFF) bytes[a] = buffer.GetValue(a);
        return bytes;
    }

    THexList Flash;
    THexList EEPROM;
    THexWindow FlashViewer;
    THexWindow EEPROMViewer;
    std::vector<std::string> Messages;
    bool OperationRunning = false;
    TSerialNum Form{&FlashViewer, &EEPROMViewer,
                    [this](const std::string& text) { Messages.push_back(text); },
                    [this] { return OperationRunning; }};
};

TEST_F(SerialForm, StartsDisabledInHexadecimalWithTheTextsOfTheForm) {
    EXPECT_EQ(FromQ(Form.windowTitle()), "Serial Number Generation");
    EXPECT_EQ(Form.Mode(), sm_Disabled);
    EXPECT_EQ(Form.SizeItem(), 0);
    EXPECT_EQ(Form.RadioGroup1->checkedId(), 2);
    EXPECT_EQ(Form.heCurrentSerial->GetNumBase(), ebHex);
    EXPECT_EQ(Form.heSerialLocation->GetNumBase(), ebHex);
    EXPECT_EQ(Form.heCurrentSerial->maxLength(), 8);
    EXPECT_EQ(Form.heSerialLocation->maxLength(), 6);
    EXPECT_FALSE(Form.heCurrentSerial->GetValidate());
    EXPECT_EQ(Text(Form.heCurrentSerial), "0");

    const auto captions = [](const QButtonGroup* group) {
        std::vector<std::string> texts;
        for (QAbstractButton* button : group->buttons())
            texts.push_back(FromQ(button->text()));
        return texts;
    };
    EXPECT_EQ(captions(Form.rgSerialNumMode),
              (std::vector<std::string>{"Disabled", "Store in Flash", "Store in EEPROM"}));
    EXPECT_EQ(captions(Form.rgSerialNumSize), (std::vector<std::string>{"2 Byte", "3 Byte", "4 Byte"}));
    EXPECT_EQ(captions(Form.RadioGroup1),
              (std::vector<std::string>{"Binary", "Decimal", "Hexadecimal", "Octal"}));
    std::vector<std::string> boxes;
    for (const QGroupBox* box : Form.findChildren<QGroupBox*>())
        boxes.push_back(FromQ(box->title()));
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Serial Numbering", "Serial Number Size", "Serial Number Base"}));
    EXPECT_EQ(FromQ(Form.Label1->text()), "Current Serial Number:");
    EXPECT_EQ(FromQ(Form.Label2->text()), "Location:");
    EXPECT_EQ(FromQ(Form.Button2->text()), "OK");
    EXPECT_EQ(FromQ(Form.Button1->text()), "Cancel");
    EXPECT_EQ(FromQ(Form.Button3->text()), "Clear");
}

TEST_F(SerialForm, TheNumbersAndTheSizeAreEnabledOnlyWhileNumberingIsOn) {
    const auto enabled = [this] {
        return std::vector<bool>{Form.findChild<QGroupBox*>("rgSerialNumSize")->isEnabled(),
                                 Form.Label1->isEnabled(), Form.Label2->isEnabled(),
                                 Form.heCurrentSerial->isEnabled(), Form.heSerialLocation->isEnabled()};
    };
    Form.show();
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    Click(Form.rgSerialNumMode, sm_EEPROM);
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
    Click(Form.rgSerialNumMode, sm_Disabled);
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    Form.SetMode(sm_Flash);
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
}

TEST_F(SerialForm, OkWritesTheWholeSerialOrRefusesAndWritesNothing) {
    constexpr const char* NotValid = "Location is not valid! - Please enter another";
    struct Case {
        TSerialMode mode;
        int sizeItem;
        std::uint32_t serial, location;
        std::map<std::uint32_t, std::uint8_t> flash, eeprom;
        const char* message; // nullptr: accepted and closed
    };
    const Case cases[] = {
        {sm_Flash, 0, 0x1234, 0x10, {{0x10, 0x12}, {0x11, 0x34}}, {}, nullptr},
        {sm_Flash, 2, 0x1234, 0x10, {{0x10, 0x00}, {0x11, 0x00}, {0x12, 0x12}, {0x13, 0x34}}, {}, nullptr},
        {sm_Flash, 0, 0x12345, 0x10, {{0x10, 0x12}, {0x11, 0x34}}, {}, nullptr},
        {sm_EEPROM, 1, 0xABCDEF, 0, {}, {{0x00, 0xAB}, {0x01, 0xCD}, {0x02, 0xEF}}, nullptr},
        // The last bytes of the buffer.
        {sm_Flash, 0, 0x1234, 0x3FE, {{0x3FE, 0x12}, {0x3FF, 0x34}}, {}, nullptr},
        {sm_EEPROM, 2, 0x01020304, 0xFC, {}, {{0xFC, 1}, {0xFD, 2}, {0xFE, 3}, {0xFF, 4}}, nullptr},
        // Inside the flash but beyond the EEPROM.
        {sm_EEPROM, 0, 0x1234, 0x200, {}, {}, NotValid},
        {sm_Flash, 0, 0x1234, 0x400, {}, {}, NotValid},
        // Reaching past the end: refused whole, no byte of it written.
        {sm_Flash, 0, 0x1234, 0x3FF, {}, {}, NotValid},
        {sm_EEPROM, 2, 0x1234, 0xFD, {}, {}, NotValid},
        {sm_Flash, 0, 0x1234, 0xFFFFFF, {}, {}, NotValid},
        {sm_Disabled, 0, 0x1234, 0x10, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " " << c.sizeItem << " " << std::hex << c.serial << " at " << c.location);
        Flash.Clear();
        EEPROM.Clear();
        Messages.clear();
        Form.show();
        Form.SetMode(c.mode);
        Form.SetSizeItem(c.sizeItem);
        Form.SetCurrentSerial(c.serial);
        Form.SetSerialLocation(c.location);
        // The answer the auto-program run goes by.
        EXPECT_EQ(Form.Button2Click(), c.message == nullptr);
        EXPECT_EQ(Written(Flash), c.flash);
        EXPECT_EQ(Written(EEPROM), c.eeprom);
        if (c.message) {
            EXPECT_EQ(Messages, std::vector<std::string>{c.message});
            EXPECT_TRUE(Form.isVisible());
        } else {
            EXPECT_TRUE(Messages.empty());
            EXPECT_FALSE(Form.isVisible());
        }
    }
}

TEST_F(SerialForm, ABufferThatIsMissingOrEmptyRefusesTheSerial) {
    EEPROM.SetSize(0); // a device without EEPROM
    Form.SetMode(sm_EEPROM);
    EXPECT_FALSE(Form.Button2Click());
    THexWindow unbound;
    TSerialNum early(
        &unbound, &unbound, [this](const std::string& text) { Messages.push_back(text); },
        [] { return false; });
    early.SetMode(sm_Flash);
    EXPECT_FALSE(early.Button2Click());
    EXPECT_EQ(Messages, std::vector<std::string>(2, "Location is not valid! - Please enter another"));
}

TEST_F(SerialForm, WriteSerialRaisesBeforeWritingWhenTheSerialDoesNotFit) {
    Form.SetSizeItem(2);
    Form.SetCurrentSerial(0x11223344);
    Form.SetSerialLocation(0xFE);
    EXPECT_THROW(Form.WriteSerial(EEPROM), EISPException);
    EXPECT_TRUE(Written(EEPROM).empty());
    Form.WriteSerial(Flash);
    EXPECT_EQ(Written(Flash), (std::map<std::uint32_t, std::uint8_t>{
                                  {0xFE, 0x11}, {0xFF, 0x22}, {0x100, 0x33}, {0x101, 0x44}}));
}

TEST_F(SerialForm, CancelClearsAndSwitchesNumberingOff) {
    Form.show();
    Click(Form.rgSerialNumMode, sm_Flash);
    Form.SetCurrentSerial(0x55);
    Form.SetSerialLocation(0x20);
    Form.Button1->click();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.Mode(), sm_Disabled);
    EXPECT_EQ(Text(Form.heCurrentSerial), "0");
    EXPECT_EQ(Text(Form.heSerialLocation), "0");
    EXPECT_FALSE(Form.heCurrentSerial->isEnabled());

    Form.show();
    Form.SetMode(sm_EEPROM);
    Form.SetCurrentSerial(7);
    Form.Button3->click();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.Mode(), sm_Disabled);
    EXPECT_EQ(Form.CurrentSerial(), 0u);
}

TEST_F(SerialForm, TheBaseChangesOnlyHowTheSerialIsShown) {
    Form.heCurrentSerial->setText("FF");
    const std::pair<int, const char*> steps[] = {{1, "255"}, {0, "11111111"}, {3, "377"}, {2, "FF"}};
    for (const auto& [item, text] : steps) {
        Click(Form.RadioGroup1, item);
        EXPECT_EQ(Text(Form.heCurrentSerial), text);
        EXPECT_EQ(Form.CurrentSerial(), 255u);
    }
    Click(Form.RadioGroup1, 1);
    TISPSettings store;
    Form.SaveSettings(store);
    EXPECT_EQ(store.ReadInteger("CONFIG", "SERIALNUMBER", -1), 255);
    EXPECT_EQ(Form.heSerialLocation->GetNumBase(), ebHex);
}

TEST_F(SerialForm, EnterOnTheFormIsOkButNotInsideAnEdit) {
    Form.show();
    Form.activateWindow();
    Form.SetMode(sm_Flash);
    Form.SetCurrentSerial(0xBEEF);
    Form.heCurrentSerial->setFocus();
    QTest::keyClick(Form.heCurrentSerial, Qt::Key_Return);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Written(Flash).empty());

    // A radio button passes Enter on to the form.
    QAbstractButton* flash = Form.rgSerialNumMode->button(sm_Flash);
    flash->setFocus();
    QTest::keyClick(flash, Qt::Key_Return);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Written(Flash), (std::map<std::uint32_t, std::uint8_t>{{0, 0xBE}, {1, 0xEF}}));
}

TEST_F(SerialForm, WhileAnOperationRunsTheUsersOkCancelAndClearWait) {
    constexpr const char* Wait = "Serial numbers can be changed when the running operation has finished";
    const struct {
        const char* Name;
        std::function<void(TSerialNum&)> Press;
        bool Writes; // once idle: writes the serial; otherwise switches numbering off
    } presses[] = {
        {"OK", [](TSerialNum& form) { form.Button2->click(); }, true},
        {"Cancel", [](TSerialNum& form) { form.Button1->click(); }, false},
        {"Clear", [](TSerialNum& form) { form.Button3->click(); }, false},
        {"Enter",
         [](TSerialNum& form) {
             QAbstractButton* flash = form.rgSerialNumMode->button(sm_Flash);
             flash->setFocus();
             QTest::keyClick(flash, Qt::Key_Return);
         },
         true},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.Name);
        Flash.Clear();
        Messages.clear();
        Form.show();
        Form.activateWindow();
        Form.SetMode(sm_Flash);
        Form.SetCurrentSerial(0x1234);
        Form.SetSerialLocation(0x10);
        OperationRunning = true;
        press.Press(Form);
        EXPECT_EQ(Messages, std::vector<std::string>{Wait});
        EXPECT_TRUE(Written(Flash).empty());
        EXPECT_TRUE(Form.isVisible());
        EXPECT_EQ(Form.Mode(), sm_Flash);
        EXPECT_EQ(Form.CurrentSerial(), 0x1234u);
        EXPECT_EQ(Form.SerialLocation(), 0x10u);

        OperationRunning = false;
        press.Press(Form);
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Written(Flash).size(), press.Writes ? 2u : 0u);
        EXPECT_EQ(Form.Mode(), press.Writes ? sm_Flash : sm_Disabled);
    }
    // The auto-program run writes through OK itself while its operation runs.
    OperationRunning = true;
    Flash.Clear();
    Form.SetMode(sm_Flash);
    Form.SetCurrentSerial(0x4321);
    EXPECT_TRUE(Form.Button2Click());
    EXPECT_EQ(Written(Flash), (std::map<std::uint32_t, std::uint8_t>{{0x10, 0x43}, {0x11, 0x21}}));
}

TEST_F(SerialForm, ProjectKeysRoundTripThroughTheStore) {
    Form.SetMode(sm_EEPROM);
    Form.SetSizeItem(1);
    Form.SetCurrentSerial(0x80000001);
    Form.SetSerialLocation(0xABCDEF);
    TISPSettings store;
    Form.SaveSettings(store);
    std::map<std::string, std::string> stored;
    for (const TSetting& entry : store.Entries()) {
        EXPECT_EQ(entry.Section, "CONFIG");
        EXPECT_EQ(entry.Group, ProjectGroup);
        stored[entry.Key] = entry.Value.Text();
    }
    EXPECT_EQ(stored, (std::map<std::string, std::string>{{"SERIALNUMBER", "-2147483647"},
                                                          {"SERIALLOC", "11259375"},
                                                          {"SERIALMODE", "2"},
                                                          {"SERIALSIZE", "1"}}));

    THexWindow none;
    TSerialNum other(
        &none, &none, [](const std::string&) {}, [] { return false; });
    other.LoadSettings(store);
    EXPECT_EQ(other.Mode(), sm_EEPROM);
    EXPECT_EQ(other.SizeItem(), 1);
    EXPECT_EQ(other.CurrentSerial(), 0x80000001u);
    EXPECT_EQ(other.SerialLocation(), 0xABCDEFu);
}

TEST_F(SerialForm, LoadingTakesDefaultsAndBringsOddValuesIntoRange) {
    struct Case {
        std::map<std::string, std::string> file;
        std::uint32_t serial, location;
        TSerialMode mode;
        int size;
    };
    const Case cases[] = {
        {{}, 0, 0, sm_Disabled, 0},
        {{{"SERIALNUMBER", "4294967295"}, {"SERIALLOC", "16"}, {"SERIALMODE", "1"}, {"SERIALSIZE", "2"}},
         0xFFFFFFFF,
         0x10,
         sm_Flash,
         2},
        {{{"SERIALNUMBER", "-1"}, {"SERIALLOC", "-5"}, {"SERIALMODE", "7"}, {"SERIALSIZE", "-1"}},
         0xFFFFFFFF,
         0,
         sm_EEPROM,
         0},
        {{{"SERIALNUMBER", "4294967296"}, {"SERIALLOC", "4294967296"}}, 0, 0, sm_Disabled, 0},
        {{{"SERIALNUMBER", "twelve"}, {"SERIALMODE", "x"}}, 0, 0, sm_Disabled, 0},
    };
    for (const Case& c : cases) {
        TISPSettings store;
        for (const auto& [key, value] : c.file)
            store.WriteValue("config", key, value, ProjectGroup);
        Form.SetMode(sm_Flash);
        Form.SetSizeItem(1);
        Form.SetCurrentSerial(99);
        Form.SetSerialLocation(99);
        Form.LoadSettings(store);
        const std::string trace = c.file.empty() ? "no keys" : c.file.begin()->second;
        EXPECT_EQ(Form.CurrentSerial(), c.serial) << trace;
        EXPECT_EQ(Form.SerialLocation(), c.location) << trace;
        EXPECT_EQ(Form.Mode(), c.mode) << trace;
        EXPECT_EQ(Form.SizeItem(), c.size) << trace;
    }
}

class SerialNumbersWindow : public MainWindowRig {};

TEST_F(SerialNumbersWindow, TheMenuShowsTheFormBesideTheWindowAndOkWritesTheProjectFlash) {
    Start();
    ASSERT_NE(Window->SerialNum, nullptr);
    QAction* item = nullptr;
    for (QAction* entry : Window->menuBar()->actions())
        if (entry->text() == "Serial Numbers") item = entry;
    ASSERT_NE(item, nullptr);
    item->trigger();
    TSerialNum& form = *Window->SerialNum;
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    item->trigger(); // shown once only
    EXPECT_EQ(QApplication::topLevelWidgets().count(&form), 1);

    form.SetMode(sm_Flash);
    form.SetCurrentSerial(0x4321);
    form.SetSerialLocation(0x100);
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(0x100), 0x43);
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(0x101), 0x21);

    // The default device's EEPROM is 4 KB: refused with the box, the window's frame untouched.
    item->trigger();
    form.SetMode(sm_EEPROM);
    form.SetSerialLocation(0x1000);
    const std::string status = Window->StatusText();
    form.Button2->click();
    ASSERT_EQ(Script.Boxes.size(), 1u);
    EXPECT_EQ(Script.Boxes[0].Text, "Location is not valid! - Please enter another");
    EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::Information);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Window->StatusText(), status);
}

} // namespace
