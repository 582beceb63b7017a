// Runs the widget suites inside one QApplication, headless on screens of their own unless the caller
// chose a platform, with the program's fonts alone (fonts.conf.in), so that fonts installed on the
// machine change no result.
#include "OffscreenScreens.h"
#include "dialogs/ProgramFonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const TOffscreenScreens screens;
    qputenv("FONTCONFIG_FILE", WENDRIX_TEST_FONTS);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    UseProgramFonts();
    return RUN_ALL_TESTS();
}
