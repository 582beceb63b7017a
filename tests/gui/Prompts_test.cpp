#include "WindowRig.h"
#include "mainwindow/FileBox.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The labels of a stored filter, in order.
std::vector<std::string> Labels(const std::string& filter) {
    std::vector<std::string> labels;
    const QStringList parts = ToQ(filter).split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        labels.push_back(FromQ(parts[i]));
    return labels;
}

// The window's file dialogs as the user meets them, over files in the test's folder.
class FileBoxes : public WindowRig {
protected:
    void SetUp() override {
        WindowRig::SetUp();
        Window = std::make_unique<TMain>();
    }

    // The dialog as it opens with the entry of that label chosen.
    static TFileDialog WithEntry(TFileDialog dialog, const std::string& label) {
        const std::vector<std::string> labels = Labels(dialog.Filter);
        const auto at = std::find(labels.begin(), labels.end(), label);
        EXPECT_NE(at, labels.end()) << label;
        dialog.FilterIndex = static_cast<int>(at - labels.begin()) + 1;
        return dialog;
    }

    // The user types `name` in the folder and confirms; the name the dialog gives back.
    std::string Typed(const TFileDialog& dialog, QFileDialog::AcceptMode mode, const std::string& name) {
        TFileBox box(dialog, mode);
        box.setDirectory(ToQ(Folder));
        box.selectFile(ToQ(PathOf(name)));
        // A name the dialog cannot take makes it warn in a box of its own, which would wait for ever.
        bool warned = false;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &box) {
                warned = true;
                modal->close();
            }
        });
        guard.start(0);
        box.accept();
        guard.stop();
        EXPECT_FALSE(warned) << name;
        EXPECT_EQ(box.result(), QDialog::Accepted) << name;
        TFileDialog chosen = dialog;
        box.Take(chosen);
        EXPECT_EQ(chosen.FilterIndex, dialog.FilterIndex);
        return chosen.FileName;
    }
};

} // namespace

TEST(QtPrompts, FiltersInQtForm) {
    // The bracket Qt reads the patterns from follows each label; the dialog hides it again.
    EXPECT_EQ(QtFilter("Log file|*.log"), "Log file (*.log)");
    EXPECT_EQ(QtFilter("Intel Hex (*hex)|*.hex|Tektronix (*.tek|*.tek"),
              "Intel Hex (*hex) (*.hex);;Tektronix (*.tek (*.tek)");
    EXPECT_EQ(QtFilter("Flash|*.hex;*.s90"), "Flash (*.hex *.s90)");
    EXPECT_EQ(QtFilter(""), "");
}

TEST_F(FileBoxes, EachEntryShowsItsStoredLabelAndListsWhatItNames) {
    struct TCase {
        TFileDialog TMain::*Dialog;
        QFileDialog::AcceptMode Mode;
        std::string Label;
        std::vector<std::string> Listed;
        std::vector<std::string> Left;
    };
    const TCase cases[] = {
        {&TMain::SaveFlashD,
         QFileDialog::AcceptSave,
         "Intel Hex (*hex)",
         {"a.hex"},
         {"b.tek", "c.bin", "hex"}},
        {&TMain::SaveFlashD,
         QFileDialog::AcceptSave,
         "Intel Hex - Full listing (*.hex)",
         {"a.hex"},
         {"b.tek"}},
        {&TMain::SaveFlashD, QFileDialog::AcceptSave, "Motorola (*.s)", {"d.s"}, {"a.hex"}},
        {&TMain::SaveFlashD, QFileDialog::AcceptSave, "Extended Tektronix (*.tek)", {"b.tek"}, {"a.hex"}},
        {&TMain::SaveFlashD, QFileDialog::AcceptSave, "Tektronix (*.tek", {"b.tek"}, {"a.hex", "c.bin"}},
        {&TMain::SaveFlashD, QFileDialog::AcceptSave, "Atmel Generic 8-bit (*.hex)", {"a.hex"}, {"b.tek"}},
        {&TMain::SaveFlashD, QFileDialog::AcceptSave, "Binary (*.bin)", {"c.bin"}, {"a.hex"}},
        // Every file, a name without a dot too.
        {&TMain::LoadFlashd, QFileDialog::AcceptOpen, "Auto-detect (*.*)", {"a.hex", "b.tek", "image"}, {}},
        {&TMain::LoadEEPROMD, QFileDialog::AcceptOpen, "Auto-detect (*.*)", {"e.eep", "image"}, {}},
        {&TMain::LoadFlashd, QFileDialog::AcceptOpen, "Hex (*.hex)", {"a.hex"}, {"b.tek"}},
        {&TMain::LoadEEPROMD, QFileDialog::AcceptOpen, "EEPROM File (*.eep)", {"e.eep"}, {"a.hex"}},
        {&TMain::StatusSave, QFileDialog::AcceptSave, "Log file", {"status.log"}, {"a.hex"}},
    };
    for (const TCase& c : cases) {
        const TFileDialog dialog = WithEntry(Window.get()->*c.Dialog, c.Label);
        TFileBox box(dialog, c.Mode);
        EXPECT_EQ(FromQ(box.selectedNameFilter()), c.Label);
        EXPECT_EQ(box.ChosenEntry(), dialog.FilterIndex) << c.Label;
        const auto* listing = box.findChild<QFileSystemModel*>();
        ASSERT_NE(listing, nullptr);
        for (const std::string& name : c.Listed)
            EXPECT_TRUE(QDir::match(listing->nameFilters(), ToQ(name))) << c.Label << " " << name;
        for (const std::string& name : c.Left)
            EXPECT_FALSE(QDir::match(listing->nameFilters(), ToQ(name))) << c.Label << " " << name;
    }
}

TEST_F(FileBoxes, ASavedNameTypedWithoutExtensionGetsTheChosenEntrys) {
    const struct {
        std::string Label;
        std::string Typed;
        std::string Saved;
    } cases[] = {
        {"Intel Hex (*hex)", "out", "out.hex"},   {"Motorola (*.s)", "out", "out.s"},
        {"Tektronix (*.tek", "out", "out.tek"},   {"Binary (*.bin)", "out", "out.bin"},
        {"Binary (*.bin)", "out.txt", "out.txt"}, // an extension of the user's own stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed(WithEntry(Window->SaveFlashD, c.Label), QFileDialog::AcceptSave, c.Typed),
                  PathOf(c.Saved))
            << c.Label;
    EXPECT_EQ(Typed(Window->StatusSave, QFileDialog::AcceptSave, "run"), PathOf("run.log"));
}

TEST_F(FileBoxes, AnOpenedNameTypedWithoutExtensionTakesTheFirstThatNamesAFile) {
    const struct {
        TFileDialog TMain::*Dialog;
        std::string Label;
        std::string Typed;
        std::vector<std::string> Files;
        std::string Opened;
    } cases[] = {
        {&TMain::LoadFlashd, "Auto-detect (*.*)", "one", {"one.s90"}, "one.s90"},
        {&TMain::LoadFlashd, "Auto-detect (*.*)", "two", {"two.s90", "two.hex"}, "two.hex"},
        {&TMain::LoadFlashd, "Binary (*.bin)", "three", {"three.hex", "three.bin"}, "three.bin"},
        {&TMain::LoadFlashd, "Auto-detect (*.*)", "four", {"four", "four.hex"}, "four"}, // it exists as typed
        {&TMain::LoadEEPROMD, "EEPROM File (*.eep)", "five", {"five.eep"}, "five.eep"},
    };
    for (const auto& c : cases) {
        for (const std::string& name : c.Files)
            WriteText(PathOf(name), ":00000001FF\r\n");
        EXPECT_EQ(Typed(WithEntry(Window.get()->*c.Dialog, c.Label), QFileDialog::AcceptOpen, c.Typed),
                  PathOf(c.Opened))
            << c.Label << " " << c.Opened;
    }
}
