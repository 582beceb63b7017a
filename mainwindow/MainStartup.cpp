// Leaving the program: never while an operation or an auto-program run is going.

#include "mainwindow/Main.h"

#include <QCloseEvent>

void TMain::FileExitExecute() {
    if (Working()) {
        Prompts().Message(ProductName, "Can't exit while programming operation in progress", TBoxIcon::None);
        return;
    }
    close();
}

void TMain::closeEvent(QCloseEvent* event) {
    if (Working()) {
        event->ignore();
        Dispatch([] {
            Prompts().Message(ProductName,
                              "Can't exit while programming operation in progress\n\rClick Abort then exit",
                              TBoxIcon::None);
        });
        return;
    }
    event->accept();
}
