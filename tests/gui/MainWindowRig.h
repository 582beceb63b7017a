#pragma once
// The main window started as the program starts it: the window rig with the cable hardware
// registered and the simulated port with its cable and chip (WENDRIX_LPT).

#include "WindowRig.h"
#include "model/Exceptions.h"
#include "platform/RegIniFile.h"
#include "programmer/CableDriver.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ParallelPortDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPoint>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindowRig : public WindowRig {
protected:
    void SetUp() override {
        WindowRig::SetUp();
        ASSERT_EQ(::setenv("WENDRIX_LPT", "sim", 1), 0);
        CreateLptDriver();
        RegisterHalvexHardware();
    }
    void TearDown() override {
        Window.reset();
        FreeHardwareList();
        FreeLptDriver();
        ::unsetenv("WENDRIX_LPT");
        WindowRig::TearDown();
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

    // Creates and shows the window (at `at` when given) and lets the message loop deliver its
    // deferred start-up, which opens the advert first.
    void Launch(const std::string& commandLine = "", std::optional<QPoint> at = std::nullopt) {
        Window = std::make_unique<TMain>();
        Window->SetCommandLine(commandLine);
        if (at) Window->move(*at);
        Window->show();
        QCoreApplication::processEvents();
    }
    // Launch, then the user's Continue on the advert: the window has the keyboard again.
    void Start(const std::string& commandLine = "", std::optional<QPoint> at = std::nullopt) {
        Launch(commandLine, at);
        ASSERT_NE(Window->Form2, nullptr);
        Window->Form2->Button1Click();
        Window->activateWindow();
        QCoreApplication::processEvents();
    }

    // The user picks an entry of a selector.
    static void Pick(QComboBox* selector, const std::string& text) {
        const int index = selector->findText(ToQ(text));
        ASSERT_GE(index, 0) << text;
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }

    std::string Selected(const QComboBox* selector) const { return FromQ(selector->currentText()); }
};

// The report a start-up or a selector change ends with, up to the elapsed time.
inline std::string DetectedReport(const std::string& device, const std::string& signature) {
    return "ISP Initialized; Detected Device: " + device + " with Signature: " + signature + " - ";
}
