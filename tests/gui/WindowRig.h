#pragma once
// What every main-window suite stands on: a registry in a fresh folder, the device table, the
// virtual clock and scripted prompts; and readers for the status log and the hint line. Suites add
// the hardware they need and create the window when their start calls for it.

#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "VirtualClockScope.h"
#include "dialogs/Advert.h"
#include "dialogs/QtText.h"
#include "mainwindow/ElidedLabel.h"
#include "mainwindow/Main.h"
#include "model/Device.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

class WindowRig : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        CreateDeviceList();
        SetPrompts(&Script);
    }
    void TearDown() override {
        Window.reset();
        SetPrompts(nullptr);
        TempFolderTest::TearDown();
    }

    // The start-up advert steps aside; shown again, the window takes the activation back from it.
    void PutAdvertAside() {
        Window->Form2->hide();
        Window->hide();
        Window->show();
        QCoreApplication::processEvents();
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

    TVirtualClockScope Time;
    TScriptedPrompts Script;
    std::unique_ptr<TMain> Window;
};
