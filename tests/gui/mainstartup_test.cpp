#include "MainWindowRig.h"

#include "dialogs/Advert.h"
#include "dialogs/HexWindow.h"
#include "fuses/bfuseframe.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QWindow>

#include <filesystem>

namespace {

class MainStartup : public MainWindowRig {};

// A programmer whose port fails at every step of the shut-down.
class TFailingPortProgrammer : public TISPProgrammer {
public:
    void LeaveProgMode() override { throw EBadPort("Bad Port"); }
    void RestoreECR() override { throw EBadPort("Bad Port"); }
    void Close() override { throw EISPException("Port stuck", "HALVEX", ""); }
};

TEST_F(MainStartup, StartsOnTheStoredDeviceAndReportsTheSimulatedChip) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Attempting to switch to Device:ATmega128 Hardware:HALVEX");
    EXPECT_TRUE(log[1].starts_with(DetectedReport("ATmega128", "1E9702"))) << log[1];
    EXPECT_EQ(FromQ(Window->HintLabel->text()),
              "HINT: If the device signatures are incorrect please check the device selected, lockbits or "
              "speed in setup screen");
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Window->HardwareSelector->isEnabled());
    EXPECT_EQ(Selected(Window->HardwareSelector), "HALVEX");
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega128");

    ASSERT_NE(Window->Project, nullptr);
    EXPECT_EQ(Window->Project->FlashBuffer.Size(), 131072u);
    EXPECT_EQ(Window->Project->EEPROMBuffer.Size(), 4096u);
    EXPECT_EQ(Window->FlashViewer->GetData(), &Window->Project->FlashBuffer);
    EXPECT_EQ(Window->EEPROMViewer->GetData(), &Window->Project->EEPROMBuffer);
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->FlashTab);
    ASSERT_NE(Window->FusePage(), nullptr);
    EXPECT_EQ(Window->FusePage()->parentWidget(), Window->FusesHolder);
    EXPECT_TRUE(Window->FusePage()->isVisibleTo(Window->FusesHolder));
}

TEST_F(MainStartup, FirstRunTakesTheFirstHardwareAndItsFirstDeviceAndStoresThemAtClose) {
    Start();
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Attempting to switch to Device:ATtiny12 Hardware:HALVEX");
    // The simulated chip is an ATmega128 whatever the device selected.
    EXPECT_TRUE(log[1].starts_with(DetectedReport("ATmega128", "1E9702"))) << log[1];
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATtiny12");
    EXPECT_EQ(Window->Programmer->ECRValue, 0);
    EXPECT_TRUE(StoredSections().empty()); // nothing reaches the registry before the close

    Window->findChild<QAction*>("FileExit")->trigger();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTDEVICE"), "ATtiny12");
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTHARDWARE"), "HALVEX");
    EXPECT_EQ(Stored("ENVIRONMENT", "ECRregister"), "0");
    EXPECT_EQ(Stored("HALVEX", "SCKSLOWDOWN"), "3");
    EXPECT_EQ(Stored("HALVEX", "RESETDELAY"), "50");
    EXPECT_EQ(TRegIniFile(EnvironmentKey()).ReadSectionValues("HALVEX").size(), 8u);
    EXPECT_EQ(Window->Programmer, nullptr);
    EXPECT_EQ(Window->Project, nullptr);
    EXPECT_EQ(Window->FlashViewer->GetData(), nullptr);
}

TEST_F(MainStartup, StoredEnvironmentIsReadOnceAndWrittenBackWithWhatTheProgramDoesNotKnow) {
    Store("ENVIRONMENT", "LASTHARDWARE", "halvex"); // the registry compares names in upper case
    Store("ENVIRONMENT", "LASTDEVICE", "atmega16");
    Store("ENVIRONMENT", "ECRregister", "300"); // only the low 8 bits count
    Store("Other Tool", "Colour", "blue");
    Start();
    EXPECT_EQ(Log().front(), "Attempting to switch to Device:atmega16 Hardware:halvex");
    EXPECT_EQ(Selected(Window->HardwareSelector), "HALVEX");
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega16");
    EXPECT_EQ(Window->Programmer->ECRValue, 300 & 0xFF);
    EXPECT_EQ(LptDriver->EcrPort(), 300 & 0xFF);

    Window->close();
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTDEVICE"), "ATmega16");
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTHARDWARE"), "halvex");
    EXPECT_EQ(Stored("ENVIRONMENT", "ECRregister"), "44");
    EXPECT_EQ(Stored("Other Tool", "Colour"), "blue");
    // The port mode found at start is given back to the port.
    EXPECT_EQ(LptDriver->EcrPort(), 0);
}

TEST_F(MainStartup, ACommandLineArgumentNamesAProjectOnlyWhenItBeginsWithProject) {
    const std::string existing = PathOf("Job.prj");
    WriteText(existing, "[PROJECT]\r\n");
    std::filesystem::create_directory(PathOf("jobs"));
    const std::string notFound = "Project file specified in commandline not found!";
    const std::string loaded = "Workspace loaded successfully - ";
    struct TCase {
        std::string Argument;
        std::string Error; // empty: no error
        bool Loads = false;
    };
    const TCase cases[] = {
        {"PROJECT=" + PathOf("missing.prj"), notFound},
        {"project=" + PathOf("missing.prj"), notFound},
        // The name keeps its letter case: upper-cased it would name no file.
        {"Project=" + existing, "", true},
        {"PROJECT=" + PathOf("jobs"), notFound},
        {"PROJECT=", notFound},
        {"/x", ""},
        {"-PROJECT=" + existing, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Argument);
        Script.Boxes.clear();
        Start(c.Argument);
        const std::vector<std::string> log = Log();
        ASSERT_GE(log.size(), 2u);
        // The project load reads the signature itself, so the start-up does not.
        EXPECT_TRUE(log[1].starts_with("ISP Initialized - ")) << log[1];
        if (c.Loads) {
            EXPECT_TRUE(LastLog().starts_with(loaded)) << LastLog();
            EXPECT_EQ(Window->ProjectPath(), existing);
            EXPECT_TRUE(Script.Boxes.empty());
        } else {
            for (const std::string& line : log)
                EXPECT_FALSE(line.starts_with("ISP Initialized; Detected Device")) << line;
            EXPECT_EQ(Window->ProjectPath(), "");
        }
        if (c.Error.empty() && !c.Loads) {
            EXPECT_EQ(log.size(), 2u);
            EXPECT_EQ(Window->StatusText().substr(0, 2), "0|");
        } else if (!c.Error.empty()) {
            // Text after a "!" goes to the log only; here there is none.
            const std::string shown = c.Error.substr(0, c.Error.find('!'));
            EXPECT_EQ(LastLog(), shown);
            EXPECT_EQ(Window->StatusText(), "2|" + shown);
            // Pop up Warnings are on by default in the driver settings.
            ASSERT_FALSE(Script.Boxes.empty());
            EXPECT_EQ(Script.Boxes.back().Text, c.Error);
        }
        EXPECT_FALSE(Window->Busy());
        Window.reset();
    }
}

TEST_F(MainStartup, CloseIsRefusedWhileAnOperationRunsAndStoresNothing) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    Window->StartOp("Flash: Programming", "");
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    ASSERT_EQ(Script.Notices.size(), 1u);
    EXPECT_EQ(Script.Notices[0].Text,
              "Can't exit while programming operation in progress\n\rClick Abort then exit");
    EXPECT_NE(Window->Programmer, nullptr);
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTHARDWARE"), "<none>");
    Window->findChild<QAction*>("FileExit")->trigger();
    EXPECT_TRUE(Window->isVisible());

    Window->EndOp("Flash: Programming Complete", "");
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTHARDWARE"), "HALVEX");
}

TEST_F(MainStartup, ExitStoresTheDevicePickedSinceTheStart) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    Pick(Window->DeviceSelector, "ATmega16");
    Window->findChild<QAction*>("FileExit")->trigger();
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTDEVICE"), "ATmega16");
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTHARDWARE"), "HALVEX");
    EXPECT_EQ(Stored("ENVIRONMENT", "ECRregister"), "0");
}

TEST_F(MainStartup, ShutDownLogsPortFailuresAndStillStoresTheEnvironment) {
    Start();
    auto failing = std::make_unique<TFailingPortProgrammer>();
    failing->SetHardwareName("HALVEX");
    failing->ECRValue = 7;
    Window->Programmer = std::move(failing);
    EXPECT_TRUE(Window->close());
    const std::vector<std::string> log = Log();
    const std::vector<std::string> tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Shut-down: leaving programming mode: Bad Port",
                                              "Shut-down: restoring the port mode: Bad Port",
                                              "Shut-down: closing the port: Port stuck"}));
    EXPECT_EQ(Stored("ENVIRONMENT", "ECRregister"), "7");
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTDEVICE"), "ATtiny12");
    EXPECT_EQ(Window->Programmer, nullptr);
    EXPECT_TRUE(Script.Boxes.empty());
}

TEST_F(MainStartup, AWindowClosedBeforeItsStartUpLeavesTheRegistryAlone) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Window = std::make_unique<TMain>();
    EXPECT_TRUE(Window->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored("ENVIRONMENT", "LASTDEVICE"), "ATmega128");
    EXPECT_EQ(Window->Programmer, nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(MainStartup, AFailingPortLeavesAUsableWindow) {
    FreeLptDriver();
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    EXPECT_EQ(Window->StatusText(), "2|Error: Parallel Port unavailable or port in use");
    ASSERT_FALSE(Script.Boxes.empty());
    EXPECT_EQ(Script.Boxes[0].Text, "Parallel Port unavailable or port in use!.");
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Window->CanOperate());
    EXPECT_NE(Window->FusePage(), nullptr);
    EXPECT_EQ(Selected(Window->DeviceSelector), "ATmega128");
    EXPECT_TRUE(Window->HardwareSelector->isEnabled());
}

TEST_F(MainStartup, TheAdvertShowsWithoutWaitingAndGoesWithTheWindow) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Launch();
    ASSERT_NE(Window->Form2, nullptr);
    EXPECT_TRUE(Window->Form2->isVisible());
    EXPECT_TRUE(Window->Form2->isWindow());
    // The start-up ran on while the advert was open.
    EXPECT_TRUE(LastLog().starts_with(DetectedReport("ATmega128", "1E9702"))) << LastLog();
    Window->Form2->Button1Click();
    EXPECT_FALSE(Window->Form2->isVisible());
    Pick(Window->DeviceSelector, "ATmega16");
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega16");
    // A secondary window: closing the main window alone ends the message loop.
    ASSERT_NE(Window->Form2->windowHandle(), nullptr);
    EXPECT_EQ(Window->Form2->windowHandle()->transientParent(), Window->windowHandle());
}

TEST_F(MainStartup, OnlyTheFirstShowStartsTheProgrammer) {
    Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
    Start();
    const std::size_t lines = Log().size();
    Window->hide();
    Window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Log().size(), lines);
}

} // namespace
