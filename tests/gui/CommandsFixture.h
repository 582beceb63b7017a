#pragma once
// What the device-command suites share: the window rig with the cable hardware registered and the
// window created at once (no question answered: every one is No), and readers for the actions.

#include "RecordingProgrammer.h"
#include "WindowRig.h"
#include "programmer/CableDriver.h"
#include "programmer/HardwareRegistry.h"

#include <QAction>

#include <string>
#include <vector>

// The device commands in the order of the Device and View menus.
inline const std::vector<std::string> CommandNames = {
    "DeviceErase", "ProgramFlash", "ProgramEEPROM", "ProgramLockbits",   "ProgramFuses",
    "ReadFlash",   "ReadEEPROM",   "ReadLockBits",  "ReadFuses",         "ReadCal",
    "VerifyFlash", "Verifyeeprom", "DeviceRun",     "ProgrammerOptions", "ProgrammerStatus"};

class CommandsTest : public WindowRig {
protected:
    void SetUp() override {
        WindowRig::SetUp();
        RegisterHalvexHardware();
        Window = std::make_unique<TMain>();
    }
    void TearDown() override {
        Window.reset();
        FreeHardwareList();
        WindowRig::TearDown();
    }

    QAction* Action(const std::string& name) const {
        QAction* action = Window->findChild<QAction*>(ToQ(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Through the action, as a menu item or a shortcut runs it: its update first.
    void Trigger(const std::string& name) const { Action(name)->trigger(); }

    // The window bound to `device` with a recording programmer, idle, its log empty.
    TRecordingProgrammer& Use(const std::string& device) {
        Window->Project = std::make_unique<TPiroxProject>();
        auto programmer = std::make_unique<TRecordingProgrammer>();
        Fake = programmer.get();
        Window->Programmer = std::move(programmer);
        Window->SwitchDevice(device, "");
        Window->EndOp("", "");
        Window->ClearStatus1Click();
        return *Fake;
    }

    std::vector<std::string> EnabledCommands() const {
        Window->RunUpdates();
        std::vector<std::string> enabled;
        for (const std::string& name : CommandNames)
            if (Action(name)->isEnabled()) enabled.push_back(name);
        return enabled;
    }

    TRecordingProgrammer* Fake = nullptr;
};
