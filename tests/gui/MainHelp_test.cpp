#include "FakeDesktop.h"
#include "MainWindowRig.h"
#include "RecordingProgrammer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>

namespace {

class HelpMenu : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        HelpFile = "ISP.CHM";
        ProgramDir = Folder + "/program/";
        std::filesystem::create_directory(ProgramDir);
    }
    void StartIn(const std::string& device) {
        Store("ENVIRONMENT", "LASTDEVICE", device);
        Start();
        Window->SetProgramDir(ProgramDir);
    }

    QMenu* Menu(QWidget* parent, const QString& title) const {
        for (QMenu* menu : parent->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (menu->title() == title) return menu;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    // Each item's caption, "-" for a separator, in brackets when hidden.
    static QStringList Items(const QMenu* menu) {
        QStringList items;
        for (const QAction* item : menu->actions()) {
            const QString text = item->isSeparator() ? "-" : item->text();
            items << (item->isVisible() ? text : "[" + text + "]");
        }
        return items;
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(name); }
    bool Enabled(const char* name) const {
        Window->RunUpdates();
        return Action(name)->isEnabled();
    }

    TFakeDesktop Desk;
    std::string ProgramDir;
};

TEST_F(HelpMenu, HelpMenuHoldsItsItemsInOrderWithTheUpdateItemsHidden) {
    StartIn("ATmega128");
    QMenu* help = Menu(Window->menuBar(), "&Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Items(help), (QStringList{"Help Topics", "&Readme", "[-]", "[Firmware Update]", "[PID Updater]",
                                        "[-]", "www.example.com &Online", "-", "&About"}));
    EXPECT_EQ(Items(Menu(help, "www.example.com &Online")),
              (QStringList{"www.example.com Home Page", "Check for update", "Halvex USB Version"}));
    EXPECT_EQ(Action("HelpTopics1")->shortcut(), QKeySequence("F1"));
    EXPECT_EQ(Action("ViewReadMe")->text(), "View &Readme");
    // The cable has no firmware of its own, so the update is never offered, even with a file there.
    WriteText(ProgramDir + "wendrix.upd", "x");
    EXPECT_FALSE(Enabled("FirmwareUpdate"));
    EXPECT_FALSE(Window->FirmwareUpdateUpdate());
}

TEST_F(HelpMenu, AboutShowsTheVersionAndWithShiftRevealsTheSupportMenuForGood) {
    StartIn("ATmega128");
    QAction* support = Window->Test1->menuAction();
    EXPECT_EQ(Window->Test1->title(), "Support");
    EXPECT_FALSE(support->isVisible());

    Action("About1")->trigger();
    ASSERT_EQ(Script.Boxes.size(), 1u);
    EXPECT_EQ(Script.Boxes[0].Caption, "Halvex");
    EXPECT_TRUE(Script.Boxes[0].Text.starts_with("Halvex\nVersion: " + Window->FI.FileVersion +
                                                 "\n\n"
                                                 "Hardware Support:"))
        << Script.Boxes[0].Text;
    EXPECT_NE(Script.Boxes[0].Text.find("https://www.example.com/"), std::string::npos);
    EXPECT_FALSE(Window->FI.FileVersion.empty());
    EXPECT_FALSE(support->isVisible());

    Desk.Shift = true;
    Action("About1")->trigger();
    EXPECT_EQ(Script.Boxes.size(), 1u);
    EXPECT_TRUE(support->isVisible());
    EXPECT_EQ(Window->AboutDLG.Version, "Version: " + Window->FI.FileVersion);

    Desk.Shift = false;
    Action("About1")->trigger();
    EXPECT_EQ(Script.Boxes.size(), 2u);
    EXPECT_TRUE(support->isVisible());
}

TEST_F(HelpMenu, ReadMeReplacesTheLogWithItsLinesAndShowsTheStatusPage) {
    StartIn("ATmega128");
    EXPECT_FALSE(Enabled("ViewReadMe"));
    WriteText(ProgramDir + "readme.txt", "Halvex read me\r\n\r\nline three\n");
    ASSERT_TRUE(Enabled("ViewReadMe"));
    Action("ViewReadMe")->trigger();
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "Halvex read me");
    EXPECT_EQ(log[1], "");
    EXPECT_EQ(log[2], "line three");
    EXPECT_EQ(log[3], "README: File Loaded Successfully - 00:00");
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->StatusSheet);
    EXPECT_FALSE(Window->Busy());
}

TEST_F(HelpMenu, ReadMeThatVanishedIsReportedAndKeepsTheLog) {
    StartIn("ATmega128");
    const std::vector<std::string> before = Log();
    // Enabled while it was there, gone when the command runs.
    Window->Dispatch([this] { Window->ViewReadMeExecute(); });
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), before.size() + 2);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), log.begin()));
    EXPECT_EQ(log[before.size()], "README: Loading File");
    EXPECT_TRUE(log.back().starts_with("Error: ")) << log.back();
    EXPECT_NE(log.back().find(ProgramDir + "readme.txt"), std::string::npos) << log.back();
    // The error box; the pop-up warning follows it.
    ASSERT_FALSE(Script.Boxes.empty());
    EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::Error);
    EXPECT_FALSE(Window->Busy());
}

TEST_F(HelpMenu, HelpTopicsOpensTheProgramFoldersHelpFileOrSaysItIsMissing) {
    StartIn("ATmega128");
    Action("HelpTopics1")->trigger();
    EXPECT_TRUE(Desk.HelpShown.empty());
    ASSERT_FALSE(Script.Boxes.empty());
    EXPECT_EQ(Script.Boxes[0].Text, "Help file not found: " + ProgramDir + "ISP.CHM.");
    const std::size_t boxes = Script.Boxes.size();
    EXPECT_EQ(LastLog(), "Error: Help file not found: " + ProgramDir + "ISP.CHM");

    WriteText(ProgramDir + "ISP.CHM", "help");
    Action("HelpTopics1")->trigger();
    EXPECT_EQ(Desk.HelpShown, std::vector<std::string>{ProgramDir + "ISP.CHM"});
    EXPECT_EQ(Script.Boxes.size(), boxes);
}

TEST_F(HelpMenu, WebItemsOpenTheirPagesInTheBrowser) {
    StartIn("ATmega128");
    for (const char* item : {"Webhome1", "Checkforupdate1", "HalvexUSB1"})
        Action(item)->trigger();
    EXPECT_EQ(Desk.Urls,
              (std::vector<std::string>{"https://www.example.com/", "https://www.example.com/support",
                                        "https://www.example.com/go/Halvex-U"}));
    EXPECT_TRUE(Script.Boxes.empty());

    Desk.BrowserAnswers = false;
    Action("Webhome1")->trigger();
    EXPECT_EQ(LastLog(), "Error: Cannot open the web page https://www.example.com/");
}

class FirmwareUpdate : public HelpMenu, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(FirmwareUpdate, RunsTheUpdaterWithoutAShellThenRebindsAndSetsTheResetDelay) {
    const auto [device, resetDelay] = GetParam();
    StartIn("ATmega128");
    Pick(Window->DeviceSelector, device);
    Window->ListBox1->clear();
    ResetDelay = 0;

    Window->Dispatch([this] { Window->FirmwareUpdate1Click(); });
    ASSERT_EQ(Desk.Runs.size(), 1u);
    EXPECT_EQ(Desk.Runs[0], (std::vector<std::string>{ProgramDir + "Zelmot.exe", "vekisp", "0364"}));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Firmware Update: Running Wizard");
    EXPECT_EQ(log[1], std::string("Attempting to switch to Device:") + device + " Hardware:HALVEX");
    EXPECT_TRUE(log[2].starts_with("Firmware Update: Complete - ")) << log[2];
    EXPECT_EQ(ResetDelay, resetDelay);
    EXPECT_EQ(Selected(Window->DeviceSelector), device);
    EXPECT_FALSE(Window->Busy());
    EXPECT_TRUE(Script.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, FirmwareUpdate,
                         ::testing::Values(std::pair{"MIRVEL8515", 250}, std::pair{"MIRVELM162", 250},
                                           std::pair{"ATmega128", 50}));

// The updater really runs: a link to a system program that ends with that status, or nothing there.
TEST_F(HelpMenu, AnUpdaterThatFailsFailsTheUpdateAndTheProgrammerIsStillRebound) {
    StartIn("ATmega128");
    SetDesktop(nullptr);
    const std::string updater = ProgramDir + "Zelmot.exe";
    struct TCase {
        const char* Program; // none: no updater there
        std::string Status;
    };
    const TCase cases[] = {
        {"/bin/true", "0|Firmware Update: Complete - "},
        {"/bin/false", "2|Firmware Update: Failed - Zelmot.exe ended with exit status 1"},
        {nullptr, "2|Firmware Update: Failed - Cannot start \"" + updater + "\": No such file or directory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        std::filesystem::remove(updater);
        if (c.Program) std::filesystem::create_symlink(c.Program, updater);
        Window->ListBox1->clear();
        Window->Dispatch([this] { Window->FirmwareUpdate1Click(); });
        EXPECT_TRUE(Window->StatusText().starts_with(c.Status)) << Window->StatusText();
        const std::vector<std::string> log = Log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[1], "Attempting to switch to Device:ATmega128 Hardware:HALVEX");
        EXPECT_EQ(std::count_if(
                      log.begin(), log.end(),
                      [](const std::string& line) { return line.starts_with("Firmware Update: Complete"); }),
                  c.Status.starts_with("0|") ? 1 : 0);
        EXPECT_NE(Window->Programmer, nullptr);
        EXPECT_FALSE(Window->Busy());
    }
}

// The close fails once: the update stops there, the programmer is rebound and the error is the end.
TEST_F(HelpMenu, AFailureBeforeTheUpdaterRunsIsReportedWithoutACompleteUpdate) {
    struct TCloseFailsOnce : TRecordingProgrammer {
        void Close() override {
            if (Failed) return;
            Failed = true;
            throw EISPException("Port stuck", "HALVEX", "");
        }
        bool Failed = false;
    };
    StartIn("ATmega128");
    Window->Programmer = std::make_unique<TCloseFailsOnce>();
    Window->ListBox1->clear();
    Window->Dispatch([this] { Window->FirmwareUpdate1Click(); });
    EXPECT_TRUE(Desk.Runs.empty());
    EXPECT_EQ(Window->StatusText(), "2|HALVEX: Port stuck");
    for (const std::string& line : Log())
        EXPECT_FALSE(line.starts_with("Firmware Update: Complete")) << line;
    EXPECT_NE(dynamic_cast<TSmartParallel*>(Window->Programmer.get()), nullptr);
    EXPECT_FALSE(Window->Busy());
}

} // namespace
