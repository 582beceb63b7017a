// Serial numbering: the form lives beside the window and is shown without blocking it.

#include "mainwindow/Main.h"

#include "dialogs/SerialNumbers.h"

void TMain::CreateSerialNum() {
    SerialNum = new TSerialNum(
        FlashViewer, EEPROMViewer,
        [this](const std::string& text) { ReportBox("Information", text, TBoxIcon::Information); },
        [this] { return Working(); }, this);
}

void TMain::SeialNumbers1Click() {
    SerialNum->show();
    SerialNum->raise();
    SerialNum->activateWindow();
}
