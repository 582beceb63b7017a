#include "TypedFileBox.h"
#include "WindowRig.h"
#include "dialogs/QtPath.h"
#include "mainwindow/FileBox.h"
#include "mainwindow/PromptFuseQuestions.h"
#include "mainwindow/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
        const TTypedName typed = TypeInFileBox(dialog, mode, ToQ(Folder), ToQ(name));
        EXPECT_TRUE(typed.Warning.isEmpty()) << typed.Warning.toStdString();
        EXPECT_TRUE(typed.Accepted) << name;
        EXPECT_EQ(typed.Chosen.FilterIndex, dialog.FilterIndex);
        return typed.Chosen.FileName;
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

// A file name in a box's text shows as it was typed, a byte that is no UTF-8 as its Latin-1
// character; a notice asked again with that text comes to the front instead of opening twice.
TEST(QtPrompts, BoxesShowFileNamesAsTyped) {
    const std::string text = "Could not open /tmp/\u043f\u0440\u043e.hex or fw-\xE9.hex";
    const QString shown = QString::fromUtf8("Could not open /tmp/\u043f\u0440\u043e.hex or fw-\u00e9.hex");
    TQtPrompts prompts;
    QStringList seen;
    const auto answerNextBox = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen << box->text();
            box->done(QMessageBox::Ok);
        });
    };
    answerNextBox();
    prompts.Message("Halvex", text, TBoxIcon::Error);
    answerNextBox();
    prompts.Confirm("Halvex", text, TBoxButtons::OkCancel, TBoxIcon::Question);
    EXPECT_EQ(seen, QStringList({shown, shown}));

    prompts.Notice("Halvex", text, TBoxIcon::Warning);
    prompts.Notice("Halvex", text, TBoxIcon::Warning);
    std::vector<QMessageBox*> notices;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) notices.push_back(box);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->text(), shown);
    notices[0]->close();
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

// Names pass between the dialog and the program as the file system's bytes, both ways.
TEST_F(FileBoxes, NamesComeAndGoAsTheFileSystemsBytes) {
    std::filesystem::create_directory(PathOf("T\u00e9l\u00e9chargements"));
    const char* const names[] = {"T\u00e9l\u00e9chargements/fw.hex",
                                 "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex", "\u56fa\u4ef6.hex",
                                 "my image.hex"};
    for (const std::string name : names) {
        const QString typed = QString::fromUtf8(name);
        EXPECT_EQ(TypeInFileBox(Window->SaveFlashD, QFileDialog::AcceptSave, PathToQ(Folder), typed)
                      .Chosen.FileName,
                  PathOf(name));
        WriteText(PathOf(name), ":00000001FF\r\n");
        const TTypedName opened =
            TypeInFileBox(Window->LoadFlashd, QFileDialog::AcceptOpen, PathToQ(Folder), typed);
        EXPECT_TRUE(opened.Accepted) << name;
        EXPECT_EQ(opened.Chosen.FileName, PathOf(name));
        // The name the dialog remembers is the one it shows.
        TFileDialog remembered = Window->LoadFlashd;
        remembered.FileName = PathOf(name);
        EXPECT_EQ(TFileBox(remembered, QFileDialog::AcceptOpen).selectedFiles().value(0),
                  QString::fromUtf8(PathOf(name)));
    }
}

// A name the file system's encoding has no bytes for is refused in a warning that names it, and the
// dialog stays open: one that is not in the encoding on the disk, as the dialog lists it, and a
// character with no encoding at all.
TEST_F(FileBoxes, ANameTheEncodingCannotHoldIsRefused) {
    const std::string latin1 = "fw-\xE9t\xE9.hex"; // valid UTF-8 only in parts
    WriteText(PathOf(latin1), ":00000001FF\r\n");
    const QString listed = PathToQ(latin1);
    ASSERT_TRUE(listed.contains(QChar::ReplacementCharacter));
    const QString lone = QString("fw-") + QChar(0xD800) + ".hex";
    for (const QString& name : {listed, lone}) {
        for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
            const TTypedName typed = TypeInFileBox(Window->LoadFlashd, mode, PathToQ(Folder), name);
            EXPECT_FALSE(typed.Accepted);
            EXPECT_TRUE(typed.Warning.contains(name)) << typed.Warning.toStdString();
            EXPECT_TRUE(typed.Warning.contains("cannot be used")) << typed.Warning.toStdString();
            EXPECT_EQ(typed.Chosen.FileName, Window->LoadFlashd.FileName);
        }
    }
    // Nothing was written under a stand-in name.
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        EXPECT_TRUE(entry.path().filename() == latin1 || entry.path().filename() == "config") << entry.path();
}

// A fuse question whose Yes ends serial programming asks with No as its default: Enter, Escape and
// closing the box answer No; Yes alone programs the fuse. The box shows plain line breaks.
TEST(QtPrompts, TheFuseQuestionsDefaultToNo) {
    TPromptFuseQuestions questions;
    const struct {
        const char* Way;
        std::function<void(QMessageBox&)> Answer;
        bool Programs;
    } cases[] = {
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"closing the box", [](QMessageBox& box) { box.close(); }, false},
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
            c.Answer(*box);
        });
        EXPECT_EQ(questions.ConfirmFuse("Program it?\r\n\r\nSure?"), c.Programs);
        EXPECT_EQ(shown, "Program it?\n\nSure?");
    }
}
