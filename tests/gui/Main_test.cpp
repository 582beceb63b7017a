// What the window's form sets on its controls before any command runs.

#include "CommandsFixture.h"

#include "dialogs/HexWindow.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

class MainForm : public CommandsTest {};

} // namespace

TEST_F(MainForm, TheViewsHaveTheirAddressColoursOnTheButtonFace) {
    const THexWindow& flash = *Window->FlashViewer;
    const THexWindow& eeprom = *Window->EEPROMViewer;
    EXPECT_EQ(flash.GetLabelColor(), QColor(0, 0, 128));
    EXPECT_EQ(eeprom.GetLabelColor(), QColor(0, 128, 0));
    for (const THexWindow* view : {&flash, &eeprom}) {
        EXPECT_EQ(view->GetBackColor(), view->palette().color(QPalette::Button));
        EXPECT_EQ(view->GetDataColor(), QColor(Qt::black));
        EXPECT_EQ(view->GetAsciiColor(), QColor(Qt::black));
        EXPECT_EQ(view->GetErrorColor(), QColor(255, 0, 0));
        EXPECT_EQ(view->GetPassColor(), QColor(0, 128, 0));
    }
}
