// The program: the modules start in their order, then the application, the forms that live for the
// whole run and the message loop; the port object goes last.

#include "mainwindow/Main.h"
#include "dialogs/InfoForm.h"
#include "dialogs/ProgramFonts.h"
#include "model/Device.h"
#include "programmer/CableDriver.h"
#include "programmer/ParallelPortDriver.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    CreateDeviceList();
    try {
        CreateLptDriver();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wendrix: %s\n", e.what());
        return 1;
    }
    RegisterHalvexHardware();

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(ProductName);
        UseProgramFonts();
        HelpFile = "ISP.CHM";
        TMain window;
        // The application has taken its own options out of the argument vector by now.
        window.SetCommandLine(argc > 1 ? argv[1] : "");
        const TPrintStatusD printStatus;
        window.show();
        result = QApplication::exec();
    }
    FreeLptDriver();
    return result;
}
