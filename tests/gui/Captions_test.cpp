// Captions as the user reads them: a stored "&" marks the access key unless a blank follows it, and
// no caption anywhere in the window, its fuse pages or its dialogs makes a blank its key.

#include "CommandsFixture.h"
#include "dialogs/Advert.h"
#include "dialogs/AutoProgramDialog.h"
#include "dialogs/CalibrationLocationDialog.h"
#include "dialogs/ProgrammerSetupDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Qt reads "&" before a blank, or at the end, as an access key on nothing.
bool MarksNoKey(const QString& caption) {
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
            ++i;
            continue;
        }
        if (i + 1 == caption.size() || caption[i + 1] == ' ') return true;
    }
    return false;
}

// Every caption Qt reads access keys from: actions and menus, tabs, buttons and group titles.
std::vector<QString> Captions(const QWidget& root) {
    std::vector<QString> captions;
    for (const QAction* action : root.findChildren<QAction*>())
        captions.push_back(action->text());
    for (const QTabBar* bar : root.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            captions.push_back(bar->tabText(i));
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        captions.push_back(button->text());
    for (const QGroupBox* group : root.findChildren<QGroupBox*>())
        captions.push_back(group->title());
    return captions;
}

class CaptionSweep : public CommandsTest {};

} // namespace

TEST(Captions, StoredCaptionsInQtForm) {
    const struct {
        const char* Stored;
        const char* Qt;
    } cases[] = {
        {"Lockbits & Boot Options", "Lockbits && Boot Options"}, // no key on the blank
        {"Fuses && Lock Bits", "Fuses && Lock Bits"},            // one "&" shown
        {"Fuses && &Lockbits", "Fuses && &Lockbits"},            // and a key after it
        {"E&xit", "E&xit"},
        {"CRC &Checksums", "CRC &Checksums"},
        {"Save &", "Save &&"},
        {"& more", "&& more"},
        {"Status", "Status"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptionText(c.Stored), QString::fromLatin1(c.Qt)) << c.Stored;
        EXPECT_FALSE(MarksNoKey(CaptionText(c.Stored))) << c.Stored;
    }
}

TEST_F(CaptionSweep, NoCaptionMakesABlankItsKey) {
    // The dialogs the window opens, made as it makes them.
    new TfWendrix(Window.get());
    new TAutoProgramDialog(Window->Settings, Window.get());
    new Tcalibrcform(Window.get());
    new TForm2(Window.get());
    // A device of each fuse page class.
    Use("ATmega128");
    for (const char* device :
         {"ATmega128", "AT90S1200", "ATmega103", "ATtiny12", "AT90S4433", "AT90S8535", "ATmega163"}) {
        Window->SwitchDevice(device, "");
        Window->EndOp("", "");
        std::size_t count = 0;
        for (const QString& caption : Captions(*Window)) {
            EXPECT_FALSE(MarksNoKey(caption)) << device << ": " << FromQ(caption);
            ++count;
        }
        EXPECT_GT(count, 100u) << device;
    }
}
