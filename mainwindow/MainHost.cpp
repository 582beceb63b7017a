// The window as the drivers' host: status log, event processing, warning switches and boxes.

#include "mainwindow/Main.h"

#include "dialogs/ProgrammerInfoDialog.h"
#include "dialogs/ProgrammerSetupDialog.h"
#include "dialogs/QtPath.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>

void TMain::AddLogLine(const std::string& line) {
    auto* item = new QListWidgetItem(ShownText(line), ListBox1);
    item->setData(LoggedBytesRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
}

void TMain::ClearLog() {
    ListBox1->clear();
}

void TMain::ProcessMessages() {
    QCoreApplication::processEvents();
}

bool TMain::FuseWarnings() const {
    return FuseWarnings1->isChecked();
}

void TMain::SetFuseWarnings(bool on) {
    FuseWarnings1->setChecked(on);
}

bool TMain::PopUpWarnings() const {
    return PopUpWarnings1->isChecked();
}

void TMain::SetPopUpWarnings(bool on) {
    PopUpWarnings1->setChecked(on);
}

bool TMain::RunSetupDialog(TSetupValues& values) {
    return RunWendrixSetup(this, values);
}

void TMain::ShowInformation(const std::string& softwareRevision, const std::string& firmwareRevision,
                            const std::vector<std::string>& lines) {
    RunISPInformation(this, softwareRevision, firmwareRevision, lines);
}

void TMain::ShowMessage(const std::string& text) {
    Prompts().Message(ProductName, text, TBoxIcon::Warning);
}

bool TMain::Question(const std::string& text) {
    return Prompts().Confirm(ProductName, text, TBoxButtons::YesNoDefaultNo, TBoxIcon::Question);
}
