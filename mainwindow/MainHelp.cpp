// The Help menu: help contents, the read-me in the status log, the About box (which also reveals the
// Support menu), the maker's web pages and the run of the external firmware updater.

#include "mainwindow/Main.h"

#include "dialogs/QtText.h"
#include "formats/TextFile.h"
#include "mainwindow/Desktop.h"
#include "model/HexConversions.h"
#include "programmer/ParallelPortDriver.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

const char* const HomePage = "https://www.example.com/";
const char* const SupportPage = "https://www.example.com/support";
const char* const USBPage = "https://www.example.com/go/Halvex-U";

const char* const ReadMeName = "readme.txt";
const char* const UpdaterName = "Zelmot.exe";
// The updater's firmware family.
const char* const UpdaterFamily = "vekisp";

// The version the updater is to install: the one the programmer's driver requires.
std::uint16_t RequiredFirmware(const TISPProgrammer* programmer) {
    const auto* parallel = dynamic_cast<const TSmartParallel*>(programmer);
    return parallel ? parallel->RequiredFirmware() : TSmartParallel::StandardFirmware;
}

const char* const AboutDescription =
    "Hardware Support:\n"
    "Halvex parallel port programming cable\n"
    "\n"
    "Halvex is now available in USB form, for details see https://www.example.com/go/Halvex-U";
const char* const AboutCredits = "Halvex is written and maintained by the Halvex developers.";

// Why the updater's run did not update anything; empty when it ran and said it succeeded.
std::string UpdaterFailure(const TRunResult& run) {
    if (!run.Started) return run.Error;
    if (run.ExitCode != 0)
        return std::string(UpdaterName) + " ended with exit status " + std::to_string(run.ExitCode);
    return "";
}

bool RegularFileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

// Step 8 of the window's creation: what the box says besides its version line.
void TMain::CreateAboutBox() {
    AboutDLG.AppName = ProductName;
    AboutDLG.Caption = ProductName;
    AboutDLG.Description = AboutDescription;
    AboutDLG.Credits = AboutCredits;
    AboutDLG.Link = HomePage;
}

void TMain::FindHelpItems() {
    FirmwareUpdate1 = FindAction("FirmwareUpdate");
    PIDUpdater1 = FindAction("PIDUpdater1");
    for (QMenu* menu : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (menu->title() == "Support") Test1 = menu;
        const QList<QAction*> items = menu->actions();
        if (const qsizetype at = items.indexOf(FirmwareUpdate1); at > 0)
            FirmwareUpdateSeparator = items[at - 1];
        if (const qsizetype at = items.indexOf(PIDUpdater1); at >= 0 && at + 1 < items.size())
            PIDUpdaterSeparator = items[at + 1];
    }
    Test1->setObjectName("Test1");
}

// The help file's name may already be a full path; a bare name is the program folder's file.
void TMain::HelpTopics1Click() {
    const std::string path = HelpFile.starts_with('/') ? HelpFile : ProgramDir() + HelpFile;
    if (!RegularFileExists(path)) throw Exception("Help file not found: " + path);
    const TRunResult run = Desktop().ShowHelp(path);
    if (!run.Started) throw Exception(run.Error);
}

// Not while an operation runs: the read-me's own frame would end the running one.
bool TMain::ViewReadMeUpdate() {
    return !Working() && RegularFileExists(ProgramDir() + ReadMeName);
}

// The file is read before the log is cleared, so a file that cannot be read leaves the log as it was.
void TMain::ViewReadMeExecute() {
    StartOp("README: Loading File", "");
    const std::string text = ReadTextFile(ProgramDir() + ReadMeName);
    ClearLog();
    for (const std::string_view line : SplitLines(text))
        AddLogLine(std::string(line));
    PageControl1->setCurrentWidget(StatusSheet);
    EndOp("README: File Loaded Successfully", "");
}

void TMain::About1Click() {
    AboutDLG.Version = "Version: " + FI.FileVersion;
    if (Desktop().ShiftHeld()) {
        // Stays for the rest of the run.
        Test1->menuAction()->setVisible(true);
        return;
    }
    Prompts().Message(AboutDLG.Caption,
                      AboutDLG.AppName + "\n" + AboutDLG.Version + "\n\n" + AboutDLG.Description + "\n\n" +
                          AboutDLG.Credits + "\n" + AboutDLG.Link,
                      TBoxIcon::Information);
}

void TMain::OpenWebPage(const char* url) {
    if (!Desktop().OpenUrl(url)) throw Exception(std::string("Cannot open the web page ") + url);
}

void TMain::Webhome1Click() {
    OpenWebPage(HomePage);
}

void TMain::Checkforupdate1Click() {
    OpenWebPage(SupportPage);
}

void TMain::HalvexUSB1Click() {
    OpenWebPage(USBPage);
}

bool TMain::FirmwareUpdateUpdate() {
    if (!Programmer || !CanOperate()) return false;
    std::string name;
    try {
        Programmer->GetFirmwareName(name);
    } catch (const EAbstractError&) {
        return false; // a programmer that cannot name a firmware has none to update
    }
    return !name.empty() && RegularFileExists(ProgramDir() + name + ".upd");
}

void TMain::FirmwareUpdate1Click() {
    std::exception_ptr failure;
    std::string updaterFailure;
    try {
        StartOp("Firmware Update: Running Wizard", "");
        if (Programmer) Programmer->Close();
        updaterFailure = UpdaterFailure(Desktop().RunAndWait(
            {ProgramDir() + UpdaterName, UpdaterFamily, IntToHex(RequiredFirmware(Programmer.get()), 4)}));
    } catch (...) {
        failure = std::current_exception();
    }
    // The updater may have taken the port: bind everything anew, whatever became of the update.
    CreateLptDriver();
    SwitchDevice(FromQ(DeviceSelector->currentText()), FromQ(HardwareSelector->currentText()));
    try {
        Programmer->Open();
    } catch (const std::exception&) {
        // The second open below reports what still fails.
    }
    if (failure) std::rethrow_exception(failure);
    if (!updaterFailure.empty()) {
        FailOp("Firmware Update: Failed - " + updaterFailure, "");
        return;
    }
    EndOp("Firmware Update: Complete", "");

    Programmer->Open();
    const std::string device = CurrentDevice() ? CurrentDevice()->Name : "";
    ResetDelay = device == "MIRVELM162" || device == "MIRVEL8515" ? 250 : 50;
}
