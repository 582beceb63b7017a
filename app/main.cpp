// The program: the modules start in their order, then the application, the main window and the
// message loop.

#include "mainwindow/Main.h"
#include "model/DeviceObj.h"

#include <QApplication>

int main(int argc, char** argv) {
    CreateDeviceList();
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductName);
    TMain window;
    window.show();
    return QApplication::exec();
}
