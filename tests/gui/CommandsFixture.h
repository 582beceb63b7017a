#pragma once
// What the device-command suites share: prompts that record every box, a window on the virtual
// clock with its registry in a temporary folder, and readers for the status log and the actions.

#include "ScriptedPrompts.h"
#include "dialogs/QtText.h"
#include "mainwindow/Main.h"
#include "model/DeviceObj.h"
#include "platform/Clock.h"
#include "programmer/Hardware.h"
#include "programmer/ispupdate.h"
#include "tests/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

// The device commands in the order of the Device and View menus.
inline const std::vector<std::string> CommandNames = {
    "DeviceErase", "ProgramFlash", "ProgramEEPROM", "ProgramLockbits",   "ProgramFuses",
    "ReadFlash",   "ReadEEPROM",   "ReadLockBits",  "ReadFuses",         "ReadCal",
    "VerifyFlash", "Verifyeeprom", "DeviceRun",     "ProgrammerOptions", "ProgrammerStatus"};

class CommandsTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        CreateDeviceList();
        RegisterHalvexHardware();
        SetClock(&VirtualClock);
        SetPrompts(&Script);
        Window = std::make_unique<TMain>();
    }
    void TearDown() override {
        Window.reset();
        SetPrompts(nullptr);
        SetClock(nullptr);
        FreeHardwareList();
        TempFolderTest::TearDown();
    }

    QAction* Action(const std::string& name) const {
        QAction* action = Window->findChild<QAction*>(ToQ(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Through the action, as a menu item or a shortcut runs it: its update first.
    void Trigger(const std::string& name) const { Action(name)->trigger(); }

    std::vector<std::string> EnabledCommands() const {
        Window->RunUpdates();
        std::vector<std::string> enabled;
        for (const std::string& name : CommandNames)
            if (Action(name)->isEnabled()) enabled.push_back(name);
        return enabled;
    }

    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Window->ListBox1->count(); ++i)
            lines.push_back(FromQ(Window->ListBox1->item(i)->text()));
        return lines;
    }
    std::string LastLog() const {
        const std::vector<std::string> lines = Log();
        return lines.empty() ? std::string() : lines.back();
    }
    std::string Hint() const { return FromQ(Window->HintLabel->text()); }

    TVirtualClock VirtualClock;
    TScriptedPrompts Script; // no answers scripted: every question is answered No
    std::unique_ptr<TMain> Window;
};
