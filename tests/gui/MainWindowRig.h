#pragma once
// The main window started as the program starts it: the cable hardware registered, the simulated
// port with its cable and chip (WENDRIX_LPT), the virtual clock, a registry in a fresh folder and
// scripted prompts.

#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "VirtualClockScope.h"
#include "dialogs/QtText.h"
#include "mainwindow/Main.h"
#include "model/DeviceObj.h"
#include "model/ISPDefs.h"
#include "platform/RegIniFile.h"
#include "programmer/Hardware.h"
#include "programmer/ispupdate.h"
#include "programmer/smartdongle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class MainWindowRig : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        CreateDeviceList();
        ASSERT_EQ(::setenv("WENDRIX_LPT", "sim", 1), 0);
        CreateLptDriver();
        RegisterHalvexHardware();
        SetPrompts(&Script);
    }
    void TearDown() override {
        Window.reset();
        SetPrompts(nullptr);
        FreeHardwareList();
        FreeLptDriver();
        ::unsetenv("WENDRIX_LPT");
        TempFolderTest::TearDown();
    }

    static std::string EnvironmentKey() { return RegistryRoot + "\\GLOBAL"; }

    // Writes values into the registry before the window reads it.
    static void Store(const std::string& section, const std::string& key, const std::string& value) {
        TRegIniFile environment(EnvironmentKey());
        environment.WriteString(section, key, value);
        environment.UpdateFile();
    }
    // A value as the registry holds it now; "<none>" when it holds none.
    static std::string Stored(const std::string& section, const std::string& key) {
        const TRegIniFile environment(EnvironmentKey());
        for (const TNameValue& line : environment.ReadSectionValues(section))
            if (line.Name == key) return line.Value;
        return "<none>";
    }
    static std::vector<std::string> StoredSections() { return TRegIniFile(EnvironmentKey()).ReadSections(); }

    // Creates and shows the window and lets the message loop deliver its deferred start-up.
    void Start(const std::string& commandLine = "") {
        Window = std::make_unique<TMain>();
        Window->SetCommandLine(commandLine);
        Window->show();
        QCoreApplication::processEvents();
    }

    // The user picks an entry of a selector.
    static void Pick(QComboBox* selector, const std::string& text) {
        const int index = selector->findText(ToQ(text));
        ASSERT_GE(index, 0) << text;
        selector->setCurrentIndex(index);
        emit selector->activated(index);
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
    std::string Selected(const QComboBox* selector) const { return FromQ(selector->currentText()); }

    TVirtualClockScope Time;
    TScriptedPrompts Script;
    std::unique_ptr<TMain> Window;
};

// The report a start-up or a selector change ends with, up to the elapsed time.
inline std::string DetectedReport(const std::string& device, const std::string& signature) {
    return "ISP Initialized; Detected Device: " + device + " with Signature: " + signature + " - ";
}
