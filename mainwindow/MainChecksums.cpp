// The checksum command: the dialog over the buffers the two views show.

#include "mainwindow/Main.h"

#include "dialogs/CheckSumBox.h"
#include "dialogs/HexWindow.h"

void TMain::ViewCheckSumExecute() {
    if (!ViewCheckSumUpdate()) return;
    CheckSumBox->Execute(*FlashViewer->GetData(), EEPROMViewer->GetData());
}

// Before the first device switch the views show no buffer.
bool TMain::ViewCheckSumUpdate() {
    return FlashViewer->GetData() != nullptr;
}
