// Pictures of the main window, each fuse page family and the dialogs, one PNG each, for a reviewer to
// look at. The program runs against the simulated cable, with a registry in a fresh folder; modal
// dialogs are opened through their commands and grabbed while their own event loop runs.
//
//   gui_screenshots <folder> [font point size]

#include "dialogs/Advert.h"
#include "dialogs/HexWindow.h"
#include "dialogs/ProgramFonts.h"
#include "dialogs/QtText.h"
#include "dialogs/SerialNumbers.h"
#include "fuses/BaseFusePage.h"
#include "mainwindow/Main.h"
#include "model/Device.h"
#include "programmer/CableDriver.h"
#include "programmer/ParallelPortDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// A device of each fuse page class; a page larger than its box is shot once more scrolled to its end.
struct TPageShot {
    const char* File;
    const char* EndFile;
    const char* Device;
};

constexpr TPageShot PageShots[] = {
    {"fuses-general.png", "fuses-general-end.png", "ATmega128"},
    {"fuses-base.png", "fuses-base-end.png", "AT90S1200"},
    {"fuses-mega103.png", "fuses-mega103-end.png", "ATmega103"},
    {"fuses-tiny12.png", "fuses-tiny12-end.png", "ATtiny12"},
    {"fuses-classic4433.png", "fuses-classic4433-end.png", "AT90S4433"},
    {"fuses-tiny22.png", "fuses-tiny22-end.png", "AT90S8535"},
    {"fuses-mega161.png", "fuses-mega161-end.png", "ATmega163"},
};

// A modal dialog and the command that opens it.
struct TDialogShot {
    const char* File;
    const char* Action;
};

constexpr TDialogShot DialogShots[] = {
    {"setup.png", "ProgrammerOptions"},
    {"checksum.png", "ViewCheckSum"},
    {"autoprogram.png", "AutoProgramoptions"},
    {"calibration.png", "calibrc"},
    {"load-flash.png", "LoadFlash"},
};

QString Folder;
int Failures = 0;

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void Save(QWidget& window, const char* file) {
    Settle();
    const QString path = QDir(Folder).filePath(QString::fromLatin1(file));
    if (window.grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "gui_screenshots: cannot write %s\n", qPrintable(path));
        ++Failures;
    }
}

void PickDevice(TMain& window, const char* device) {
    const int index = window.DeviceSelector->findText(QString::fromLatin1(device));
    if (index < 0) {
        std::fprintf(stderr, "gui_screenshots: no device %s\n", device);
        ++Failures;
        return;
    }
    window.DeviceSelector->setCurrentIndex(index);
    emit window.DeviceSelector->activated(index);
    window.PageControl1->setCurrentWidget(window.FuseSheet);
    Settle();
}

// Scrolls the fuse page's box, and the boxes inside the page, to their bottom right corners; false
// when everything fits.
bool ScrollToEnd(TMain& window) {
    Settle();
    bool scrolled = false;
    QList<QScrollArea*> boxes = window.FusePage()->findChildren<QScrollArea*>();
    boxes.push_back(window.FusesScrollBox);
    for (QScrollArea* box : boxes) {
        for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()}) {
            scrolled = scrolled || bar->maximum() > 0;
            bar->setValue(bar->maximum());
        }
    }
    return scrolled;
}

// Triggers the command and grabs the modal dialog it opens, then cancels the dialog and every box
// that follows from the cancel.
void ShootDialog(TMain& window, const TDialogShot& shot) {
    bool taken = false;
    QTimer poll;
    poll.setInterval(20);
    int shown = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // A file dialog lists its folder while it is open.
        if (++shown < 10) return;
        if (!taken) Save(*dialog, shot.File);
        taken = true;
        dialog->reject();
    });
    poll.start();
    auto* action = window.findChild<QAction*>(QString::fromLatin1(shot.Action));
    if (action) action->trigger();
    poll.stop();
    if (!taken) {
        std::fprintf(stderr, "gui_screenshots: %s opened no dialog\n", shot.Action);
        ++Failures;
    }
}

// Every byte value and each status colour in the view, so that a reviewer can read the glyphs.
void ShowBytes(THexWindow& view) {
    THexList& data = *view.GetData();
    for (std::uint32_t a = 0; a < data.Size(); ++a)
        data.SetValue(a, static_cast<std::uint8_t>(a));
    for (std::uint32_t a = 0x10; a < 0x20; ++a)
        data.SetStatus(a, ps_verified);
    data.SetStatus(0x23, ps_failed);
    view.update();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_screenshots <folder> [font point size]\n");
        return 2;
    }
    QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    ::setenv("WENDRIX_LPT", "sim", 1);
    CreateDeviceList();
    CreateLptDriver();
    RegisterHalvexHardware();
    {
        QApplication app(argc, argv);
        UseProgramFonts();
        if (argc > 2) {
            QFont font = QApplication::font();
            font.setPointSize(std::atoi(argv[2]));
            QApplication::setFont(font);
        }
        Folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(Folder);

        TMain window;
        window.show();
        Settle();
        if (!window.Form2) {
            std::fprintf(stderr, "gui_screenshots: the start-up did not run\n");
            return 1;
        }
        Save(*window.Form2, "advert.png");
        window.Form2->Button1Click();
        Save(window, "main.png");
        ShowBytes(*window.FlashViewer);
        Save(window, "main-bytes.png");

        for (const TPageShot& shot : PageShots) {
            PickDevice(window, shot.Device);
            Save(window, shot.File);
            if (ScrollToEnd(window)) Save(window, shot.EndFile);
        }
        PickDevice(window, "ATmega128");
        if (auto* tabs = window.FusePage()->findChild<QTabWidget*>()) {
            tabs->setCurrentIndex(1);
            Save(window, "fuses-general-lock.png");
        }
        window.PageControl1->setCurrentWidget(window.FlashTab);

        // A folder for the file dialog to list: a short and a long name, a small and a larger file.
        const QDir files(config.filePath("firmware"));
        files.mkpath(".");
        for (const auto& [name, size] : {std::pair{"small.hex", 270}, {"firmware for the production board.hex", 1500000}}) {
            QFile file(files.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, ':'));
        }
        window.LoadFlashd.FileName = FromQ(files.filePath("small.hex"));
        for (const TDialogShot& shot : DialogShots)
            ShootDialog(window, shot);
        window.SerialNum->show();
        Save(*window.SerialNum, "serial.png");
        window.SerialNum->hide();
    }
    FreeLptDriver();
    return Failures == 0 ? 0 : 1;
}
