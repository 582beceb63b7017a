#include "mainwindow/QtPrompts.h"

#include <gtest/gtest.h>

TEST(QtPrompts, FiltersInQtForm) {
    EXPECT_EQ(QtFilter("Log file|*.log"), "Log file (*.log)");
    EXPECT_EQ(QtFilter("Auto-detect (*.*)|*.*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin"),
              "Auto-detect (*.*);;Hex (*.hex);;Binary (*.bin)");
    EXPECT_EQ(QtFilter("Flash|*.hex;*.s90"), "Flash (*.hex *.s90)");
    EXPECT_EQ(QtFilter(""), "");
}
