#include "FontScope.h"
#include "MainWindowRig.h"

#include "dialogs/CheckSumBox.h"
#include "model/MemoryImage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What the four fields held while the dialog was up.
struct TShown {
    std::string Flash, UsedFlash, EEPROM, UsedEEPROM;
    bool EEPROMEnabled = false;
    bool operator==(const TShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TShown& shown) {
    return out << shown.Flash << " " << shown.UsedFlash << " " << shown.EEPROM << " " << shown.UsedEEPROM
               << (shown.EEPROMEnabled ? " enabled" : " disabled");
}

TShown Fields(const TCheckSumBox& box) {
    const bool enabled = box.EEPROMCheck->isEnabled();
    EXPECT_EQ(box.UsedEEPROM->isEnabled(), enabled);
    EXPECT_EQ(box.Label2->isEnabled(), enabled);
    EXPECT_EQ(box.Label4->isEnabled(), enabled);
    return {FromQ(box.FlashCheck->text()), FromQ(box.UsedFlash->text()), FromQ(box.EEPROMCheck->text()),
            FromQ(box.UsedEEPROM->text()), enabled};
}

// Runs the dialog: `whileUp` acts on it once it is shown, then the user closes it. The fields as the
// dialog opened.
TShown Open(
    TCheckSumBox& box, THexList& flash, THexList* eeprom, const std::function<void()>& whileUp = [] {}) {
    TShown shown;
    QTimer::singleShot(0, &box, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &box);
        shown = Fields(box);
        whileUp();
        box.Button1->click();
    });
    EXPECT_TRUE(box.Execute(flash, eeprom));
    EXPECT_FALSE(box.isVisible());
    return shown;
}

// `size` bytes: the text, then FFh.
void Fill(THexList& buffer, std::uint32_t size, const std::string& text) {
    buffer.SetSize(size);
    for (std::uint32_t i = 0; i < text.size(); ++i)
        buffer.SetValue(i, static_cast<std::uint8_t>(text[i]));
}

void Choose(TCheckSumBox& box, const char* text) {
    box.ComboBox1->lineEdit()->setText(ToQ(text));
}

class CheckSumBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(Flash, 16, "123456789");
        Fill(EEPROM, 8, "ab");
    }
    TCheckSumBox Box;
    THexList Flash;
    THexList EEPROM;
};

} // namespace

TEST_F(CheckSumBoxTest, FormTexts) {
    EXPECT_EQ(FromQ(Box.windowTitle()), "Checksum:");
    EXPECT_EQ(FromQ(Box.Label1->text()), "Flash Buffer:");
    EXPECT_EQ(FromQ(Box.Label3->text()), "Used Flash:");
    EXPECT_EQ(FromQ(Box.Label2->text()), "EEPROM Buffer:");
    EXPECT_EQ(FromQ(Box.Label4->text()), "Used EEPROM:");
    EXPECT_EQ(FromQ(Box.Button1->text()), "Close");
    ASSERT_EQ(Box.ComboBox1->count(), 5);
    const char* entries[] = {"CRC-16 Standard", "CRC-16 CCITT", "CRC-32", "XOR-16", "XOR-32"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FromQ(Box.ComboBox1->itemText(i)), entries[i]);
    EXPECT_TRUE(Box.ComboBox1->isEditable());
    EXPECT_EQ(FromQ(Box.ComboBox1->currentText()), "CRC-16 Standard");
    for (const QLineEdit* field : {Box.FlashCheck, Box.UsedFlash, Box.EEPROMCheck, Box.UsedEEPROM})
        EXPECT_TRUE(field->isReadOnly());
}

// Every caption whole and room for a 32-bit checksum, at the default font and at a larger one.
TEST(CheckSumBoxLayout, CaptionsAndValuesFitTheirTexts) {
    for (const double scale : FontScales) {
        const TFontScope font(scale);
        TCheckSumBox box;
        box.show();
        QCoreApplication::processEvents();
        for (const QLabel* label : {box.Label1, box.Label2, box.Label3, box.Label4}) {
            const int text = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_GE(label->contentsRect().width(), text) << FromQ(label->text()) << " at " << scale;
        }
        for (const QLineEdit* field : {box.FlashCheck, box.UsedFlash, box.EEPROMCheck, box.UsedEEPROM})
            EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance("DDDDDDDD")) << scale;
        EXPECT_GE(box.Button1->width(), box.Button1->fontMetrics().horizontalAdvance("Close")) << scale;
        box.hide();
    }
}

TEST_F(CheckSumBoxTest, ShowsWholeAndUsedPartOfBothBuffers) {
    EXPECT_EQ(Open(Box, Flash, &EEPROM), (TShown{"08F9", "BB3D", "AD85", "79A8", true}));
}

TEST_F(CheckSumBoxTest, EveryChangeOfTheListTextRecomputesAndTheChoiceStays) {
    TShown afterPick, afterTyping, afterUnknown;
    Open(Box, Flash, &EEPROM, [&] {
        Box.ComboBox1->setCurrentIndex(2);
        afterPick = Fields(Box);
        // Case is ignored; the nine used bytes are odd, so the second one counts twice.
        Choose(Box, "xor-32");
        afterTyping = Fields(Box);
        Choose(Box, "MD5");
        afterUnknown = Fields(Box);
        Box.ComboBox1->setCurrentIndex(2);
    });
    EXPECT_EQ(afterPick, (TShown{"6CA11CB4", "CBF43926", "95516E23", "9E83486D", true}));
    EXPECT_EQ(afterTyping, (TShown{"550DE0F4", "3A5B0FFB", "32D07C1F", "00006261", true}));
    EXPECT_EQ(afterUnknown, (TShown{"", "", "", "", true}));
    // The next opening computes with the algorithm last chosen.
    Fill(Flash, 16, "");
    EXPECT_EQ(Open(Box, Flash, &EEPROM), (TShown{"3FB3C61A", "00000000", "95516E23", "9E83486D", true}));
}

TEST_F(CheckSumBoxTest, AllFFhBuffersHaveAnEmptyUsedPart) {
    Fill(Flash, 8, "");
    Fill(EEPROM, 0, "");
    EXPECT_EQ(Open(Box, Flash, &EEPROM), (TShown{"8441", "0000", "0000", "0000", true}));
    Choose(Box, "CRC-16 CCITT");
    EXPECT_EQ(Open(Box, Flash, &EEPROM), (TShown{"591E", "FFFF", "FFFF", "FFFF", true}));
}

TEST_F(CheckSumBoxTest, WithoutEEPROMItsFieldsAreEmptiedAndDisabled) {
    Open(Box, Flash, &EEPROM);
    EXPECT_EQ(Open(Box, Flash, nullptr), (TShown{"08F9", "BB3D", "", "", false}));
    TShown changed;
    Open(Box, Flash, nullptr, [&] {
        Box.ComboBox1->setCurrentIndex(3);
        changed = Fields(Box);
    });
    EXPECT_EQ(changed, (TShown{"55DF", "40EE", "", "", false}));
    EXPECT_EQ(Open(Box, Flash, &EEPROM), (TShown{"55DF", "40EE", "1182", "0C42", true}));
}

TEST_F(CheckSumBoxTest, ChangingTheListWhileClosedTouchesNoBuffer) {
    Open(Box, Flash, &EEPROM);
    Choose(Box, "CRC-32");
    EXPECT_EQ(FromQ(Box.FlashCheck->text()), "08F9");
}

namespace {

class MainChecksums : public MainWindowRig {
protected:
    QAction* ViewCheckSum() const { return Window->findChild<QAction*>("ViewCheckSum"); }
};

} // namespace

TEST_F(MainChecksums, ViewMenuOpensTheDialogOverTheViewsBuffers) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    QMenu* view = nullptr;
    for (QMenu* menu : Window->menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->title() == "&View") view = menu;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(ViewCheckSum(), nullptr);
    EXPECT_EQ(FromQ(ViewCheckSum()->text()), "CRC &Checksums");
    EXPECT_TRUE(view->actions().contains(ViewCheckSum()));

    Window->RunUpdates();
    ASSERT_TRUE(ViewCheckSum()->isEnabled());
    TCheckSumBox* box = Window->CheckSumBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), Window.get()); // centred on the window
    Window->Project->FlashBuffer.SetValue(0, 0x31);
    TShown shown;
    QTimer::singleShot(0, box, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        shown = Fields(*box);
        box->Button1->click();
    });
    ViewCheckSum()->trigger();
    // 128 KB flash with one byte used, 4 KB of empty EEPROM.
    EXPECT_EQ(shown.Flash, "7C3F");
    EXPECT_EQ(shown.UsedFlash, "D4C1");
    EXPECT_EQ(shown.EEPROM, "6000");
    EXPECT_EQ(shown.UsedEEPROM, "0000");
    EXPECT_TRUE(shown.EEPROMEnabled);
}

TEST_F(MainChecksums, NotOfferedBeforeTheViewsShowABuffer) {
    Window = std::make_unique<TMain>();
    Window->RunUpdates();
    EXPECT_FALSE(ViewCheckSum()->isEnabled());
}
