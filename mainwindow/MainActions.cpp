// The window's commands as one table, the menus as layouts over it, and the update pass that enables
// them: before a menu opens, before a shortcut executes and after every frame.

#include "mainwindow/MainActions.h"

#include "dialogs/HexWindow.h"
#include "dialogs/QtText.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QToolButton>

#include <cstring>
#include <iterator>

namespace {

constexpr TActionRow ActionTable[] = {
    {.Name = "ResetIt", .Caption = "Reset", .Shortcut = "Ctrl+A", .Execute = &TMain::ResetButtonClick},
    {.Name = "FileExit", .Caption = "E&xit", .Execute = &TMain::FileExitExecute},
    {.Name = "SeialNumbers1", .Caption = "Serial Numbers", .Execute = &TMain::SeialNumbers1Click},
    {.Name = "PopUpWarnings1", .Caption = "Pop up Warnings", .Check = TCheckMark::Off},
    {.Name = "FuseWarnings1", .Caption = "Fuse Warnings", .Check = TCheckMark::On},
    {.Name = "ClearStatus1", .Caption = "&Clear Status", .Execute = &TMain::ClearStatus1Click},
    {.Name = "SaveStatus1", .Caption = "Save Status", .Execute = &TMain::SaveStatus1Click},
    {.Name = "LoadFlash",
     .Caption = "&Flash...",
     .Shortcut = "Ctrl+O",
     .Execute = &TMain::LoadFlashExecute,
     .Update = &TMain::CanOperate},
    {.Name = "LoadEEPROM",
     .Caption = "&EEPROM...",
     .Shortcut = "Ctrl+Alt+O",
     .Execute = &TMain::LoadEEPROMExecute,
     .Update = &TMain::LoadEEPROMUpdate},
    {.Name = "ReloadFlash",
     .Caption = "&Flash",
     .Shortcut = "Ctrl+R",
     .Execute = &TMain::ReloadFlashExecute,
     .Update = &TMain::ReloadFlashUpdate},
    {.Name = "ReloadEEPROM",
     .Caption = "&EEPROM",
     .Shortcut = "Ctrl+Alt+R",
     .Execute = &TMain::ReloadEEPROMExecute,
     .Update = &TMain::ReloadEEPROMUpdate},
    {.Name = "SaveFlash", .Caption = "&Flash", .Execute = &TMain::SaveFlashExecute},
    {.Name = "SaveEEPROM",
     .Caption = "&EEPROM",
     .Execute = &TMain::SaveEEPROMExecute,
     .Update = &TMain::LoadEEPROMUpdate},
    {.Name = "ClearFlashBuffer",
     .Caption = "Clear Flash Buffer",
     .Execute = &TMain::ClearFlashBufferExecute,
     .Update = &TMain::ClearFlashBufferUpdate},
    {.Name = "ClearEEPROMBuffer",
     .Caption = "Clear EEPROM Buffer",
     .Execute = &TMain::ClearEEPROMBufferExecute,
     .Update = &TMain::LoadEEPROMUpdate},
    {.Name = "LoadWorkSpace",
     .Caption = "Load Project Settings",
     .Execute = &TMain::LoadWorkSpaceExecute,
     .Update = &TMain::ProjectLoadUpdate},
    {.Name = "SaveWorkspace",
     .Caption = "Save Project Settings",
     .Execute = &TMain::SaveWorkspaceExecute,
     .Update = &TMain::SaveWorkspaceUpdate},
    {.Name = "ImportoldHalvexprojects1",
     .Caption = "Import old Halvex projects",
     .Execute = &TMain::ImportoldHalvexprojects1Click,
     .Update = &TMain::ProjectLoadUpdate},
    {.Name = "HardwareDiagnostics1", .Caption = "Hardware Diagnostics", .Check = TCheckMark::Off},
    {.Name = "ViewFlash",
     .Caption = "&Flash",
     .Shortcut = "F10",
     .Execute = &TMain::ViewFlashExecute,
     .Update = &TMain::ViewFlashUpdate,
     .Checked = &TMain::ViewFlashChecked},
    {.Name = "ViewEEPROM",
     .Caption = "&EEPROM",
     .Shortcut = "F11",
     .Execute = &TMain::ViewEEPROMExecute,
     .Update = &TMain::ViewEEPROMUpdate,
     .Checked = &TMain::ViewEEPROMChecked},
    {.Name = "ViewFuses",
     .Caption = "View Fuses",
     .Shortcut = "F12",
     .Execute = &TMain::ViewFusesExecute,
     .Checked = &TMain::ViewFusesChecked},
    {.Name = "ViewStatus",
     .Caption = "&Status",
     .Execute = &TMain::ViewStatusExecute,
     .Update = &TMain::ViewStatusUpdate,
     .Checked = &TMain::ViewStatusChecked},
    {.Name = "ViewCheckSum",
     .Caption = "CRC &Checksums",
     .Execute = &TMain::ViewCheckSumExecute,
     .Update = &TMain::ViewCheckSumUpdate},
    {.Name = "JvApplicationHotKey1",
     .Caption = "",
     .Shortcut = "Ctrl+Alt+Z",
     .Execute = &TMain::JvApplicationHotKey1HotKey,
     .Update = &TMain::CanOperate,
     .Scope = TShortcutScope::Application},
    {.Name = "DeviceErase",
     .Caption = "&Erase",
     .Hint = "Perform bulk erase on device",
     .Execute = &TMain::DeviceEraseExecute,
     .Update = &TMain::CanOperate},
    // Linux desktops keep Ctrl+Alt+F-keys for switching consoles; the second binding serves the rest.
    {.Name = "ProgramFlash",
     .Caption = "&Flash",
     .Hint = "Program devices Flash memory area",
     .Shortcut = "Ctrl+Shift+F6; Ctrl+Alt+F6",
     .Execute = &TMain::ProgramFlashExecute,
     .Update = &TMain::CanOperate},
    {.Name = "ProgramEEPROM",
     .Caption = "&EEPROM",
     .Hint = "Program device EEPROM area",
     .Shortcut = "Ctrl+Shift+F7; Ctrl+Alt+F7",
     .Execute = &TMain::ProgramEEPROMExecute,
     .Update = &TMain::ProgramEEPROMUpdate},
    {.Name = "ProgramLockbits",
     .Caption = "Security &Lockbits",
     .Hint = "Program devices security fuses",
     .Execute = &TMain::ProgramLockbitsExecute,
     .Update = &TMain::ProgramLockbitsUpdate},
    {.Name = "ProgramFuses",
     .Caption = "&Fuses",
     .Hint = "Program device configuration fuses",
     .Execute = &TMain::ProgramFusesExecute,
     .Update = &TMain::ProgramFusesUpdate},
    {.Name = "ReadFlash",
     .Caption = "&Flash",
     .Hint = "Read flash memory",
     .Shortcut = "Ctrl+F6",
     .Execute = &TMain::ReadFlashExecute,
     .Update = &TMain::CanOperate},
    {.Name = "ReadEEPROM",
     .Caption = "&EEPROM",
     .Hint = "Read eeprom area",
     .Shortcut = "Ctrl+F7",
     .Execute = &TMain::ReadEEPROMExecute,
     .Update = &TMain::ReadEEPROMUpdate},
    {.Name = "ReadLockBits",
     .Caption = "Security &Lockbits",
     .Execute = &TMain::ReadLockBitsExecute,
     .Update = &TMain::ReadLockBitsUpdate},
    {.Name = "ReadFuses",
     .Caption = "&Fuses",
     .Hint = "Read fuses",
     .Execute = &TMain::ReadFusesExecute,
     .Update = &TMain::ReadFusesUpdate},
    {.Name = "ReadCal",
     .Caption = "RC &Calibration Byte",
     .Execute = &TMain::ReadCalExecute,
     .Update = &TMain::ReadCalUpdate},
    {.Name = "VerifyFlash",
     .Caption = "&Flash",
     .Hint = "Verify flash",
     .Shortcut = "F6",
     .Execute = &TMain::VerifyFlashExecute,
     .Update = &TMain::CanOperate},
    {.Name = "Verifyeeprom",
     .Caption = "&EEPROM",
     .Hint = "Verify EEPROM",
     .Shortcut = "F7",
     .Execute = &TMain::VerifyeepromExecute,
     .Update = &TMain::ProgramEEPROMUpdate},
    {.Name = "DeviceRun",
     .Caption = "R&un",
     .Hint = "Allow target to run",
     .Shortcut = "F9",
     .Execute = &TMain::DeviceRunExecute,
     .Update = &TMain::CanOperate},
    {.Name = "ProgrammerOptions",
     .Caption = "&Options",
     .Execute = &TMain::ProgrammerOptionsExecute,
     .Update = &TMain::ProgrammerOptionsUpdate},
    {.Name = "ProgrammerStatus",
     .Caption = "&Information",
     .Execute = &TMain::ProgrammerStatusExecute,
     .Update = &TMain::ProgrammerStatusUpdate},
    {.Name = "HelpTopics1", .Caption = "Help Topics", .Shortcut = "F1", .Execute = &TMain::HelpTopics1Click},
    {.Name = "ViewReadMe",
     .Caption = "View &Readme",
     .Execute = &TMain::ViewReadMeExecute,
     .Update = &TMain::ViewReadMeUpdate},
    {.Name = "FirmwareUpdate",
     .Caption = "Firmware Update",
     .Execute = &TMain::FirmwareUpdate1Click,
     .Update = &TMain::FirmwareUpdateUpdate},
    // The tool it would start belongs to no hardware this program drives.
    {.Name = "PIDUpdater1", .Caption = "PID Updater"},
    {.Name = "Webhome1", .Caption = "www.example.com Home Page", .Execute = &TMain::Webhome1Click},
    {.Name = "Checkforupdate1", .Caption = "Check for update", .Execute = &TMain::Checkforupdate1Click},
    {.Name = "HalvexUSB1", .Caption = "Halvex USB Version", .Execute = &TMain::HalvexUSB1Click},
    {.Name = "About1", .Caption = "&About", .Execute = &TMain::About1Click},
    {.Name = "RandomData1",
     .Caption = "Random Data",
     .Execute = &TMain::RandomData1Click,
     .Update = &TMain::SupportBufferUpdate},
    {.Name = "PageFile",
     .Caption = "Generate Paged Test File",
     .Execute = &TMain::PagedTestFile1Click,
     .Update = &TMain::PageFileUpdate},
    {.Name = "FillWithXPagesofData1",
     .Caption = "Fill With X Pages of Data",
     .Execute = &TMain::FillWithXPagesofData1Click,
     .Update = &TMain::SupportBufferUpdate},
    // Kept for the menu's layout; it has nothing to do.
    {.Name = "EncodeFile1", .Caption = "Encode File"},
    {.Name = "Copydevicelisttoclipboard1",
     .Caption = "Copy device list to clipboard.",
     .Execute = &TMain::Copydevicelisttoclipboard1Click,
     .Update = &TMain::ProgrammerExists},
    {.Name = "Programming1",
     .Caption = "Programming",
     .Execute = &TMain::Programming1Click,
     .Update = &TMain::CanOperate},
    {.Name = "NewZcommand1",
     .Caption = "New 'Z' command",
     .Execute = &TMain::NewZcommand1Click,
     .Update = &TMain::ProgrammerExists},
    // The USB configuration form it stands for belongs to no hardware this program drives.
    {.Name = "USBconfig1", .Caption = "USBconfig"},
    {.Name = "calibrc",
     .Caption = "Copy RC &Calibration Byte",
     .Execute = &TMain::AutoProgram3Click,
     .Update = &TMain::ReadCalUpdate},
    {.Name = "AutoProgram",
     .Caption = "&Auto Program",
     .Shortcut = "F5",
     .Execute = &TMain::AutoProgramExecute,
     .Update = &TMain::CanOperate},
    {.Name = "AutoProgramoptions",
     .Caption = "Auto Program &Options...",
     .Hint = "Auto Program Options",
     .Execute = &TMain::AutoProgramoptionsExecute},
};

constexpr TMenuEntry MainMenuLayout[] = {
    {"&File/&Load", "LoadFlash"},
    {"&File/&Load", "LoadEEPROM"},
    {"&File/&Reload", "ReloadFlash"},
    {"&File/&Reload", "ReloadEEPROM"},
    {"&File/&Save", "SaveFlash"},
    {"&File/&Save", "SaveEEPROM"},
    {"&File", "LoadWorkSpace"},
    {"&File", "SaveWorkspace"},
    {"&File", "ImportoldHalvexprojects1"},
    {"&File", "FileExit"},
    {"&View", "ViewFlash"},
    {"&View", "ViewEEPROM"},
    {"&View", "ViewFuses", "Fuses && &Lockbits"},
    {"&View", "ViewStatus"},
    {"&View", "PopUpWarnings1"},
    {"&View", "FuseWarnings1"},
    {"&View", "ProgrammerOptions", "&Setup"},
    {"&View", "ProgrammerStatus"},
    {"&View", "ViewCheckSum"},
    {"&View", "HardwareDiagnostics1"},
    {"&Device", "DeviceErase"},
    {"&Device", "calibrc"},
    {"&Device/&Program", "ProgramFlash"},
    {"&Device/&Program", "ProgramEEPROM"},
    {"&Device/&Program", "ProgramLockbits"},
    {"&Device/&Program", "ProgramFuses"},
    {"&Device/&Read", "ReadFlash"},
    {"&Device/&Read", "ReadEEPROM"},
    {"&Device/&Read", "ReadLockBits"},
    {"&Device/&Read", "ReadFuses"},
    {"&Device/&Read", "ReadCal"},
    {"&Device/&Verify", "VerifyFlash"},
    {"&Device/&Verify", "Verifyeeprom"},
    {"&Device", "DeviceRun"},
    {"&Device", nullptr},
    {"&Device", "AutoProgram"},
    {"&Device", "AutoProgramoptions"},
    {"", "SeialNumbers1"},
    {"Support/Generate Test Files", "RandomData1"},
    {"Support/Generate Test Files", "PageFile"},
    {"Support/Generate Test Files", "FillWithXPagesofData1"},
    {"Support/Build Tools", "EncodeFile1"},
    {"Support/Build Tools", "Copydevicelisttoclipboard1"},
    {"Support/Test Routines", "Programming1"},
    {"Support/Test Routines", "NewZcommand1"},
    {"Support", "USBconfig1"},
    {"&Help", "HelpTopics1"},
    {"&Help", "ViewReadMe", "&Readme"},
    {"&Help", nullptr},
    {"&Help", "FirmwareUpdate"},
    {"&Help", "PIDUpdater1"},
    {"&Help", nullptr},
    {"&Help/www.example.com &Online", "Webhome1"},
    {"&Help/www.example.com &Online", "Checkforupdate1"},
    {"&Help/www.example.com &Online", "HalvexUSB1"},
    {"&Help", nullptr},
    {"&Help", "About1"},
};

// The views' pop-up menus.
constexpr TMenuEntry FlashPopupLayout[] = {
    {"", "LoadFlash", "Load New Flash File"},
    {"", "ReloadFlash", "Reload Flash File"},
    {"", "ClearFlashBuffer"},
    {"", nullptr},
    {"", "ProgramFlash", "Program Flash"},
    {"", "VerifyFlash", "Verify Flash"},
    {"", "ReadFlash", "Read Flash"},
};

constexpr TMenuEntry EEPROMPopupLayout[] = {
    {"", "LoadEEPROM", "Load New EEPROM File"},
    {"", "ReloadEEPROM", "Reload EEPROM File"},
    {"", "ClearEEPROMBuffer"},
    {"", nullptr},
    {"", "ProgramEEPROM", "Program EEPROM"},
    {"", "Verifyeeprom", "Verify EEPROM"},
    {"", "ReadEEPROM", "Read EEPROM"},
};

constexpr TMenuEntry StatusMenuLayout[] = {
    {"", "ClearStatus1"},
    {"", "SaveStatus1"},
};

} // namespace

void TMain::CreateActions() {
    for (const TActionRow& row : ActionTable) {
        auto* action = new QAction(CaptionText(row.Caption), this);
        action->setObjectName(row.Name);
        if (*row.Hint) {
            action->setToolTip(ToQ(row.Hint));
            action->setStatusTip(ToQ(row.Hint));
        }
        if (*row.Shortcut) action->setShortcuts(QKeySequence::listFromString(ToQ(row.Shortcut)));
        if (row.Scope == TShortcutScope::Application) action->setShortcutContext(Qt::ApplicationShortcut);
        if (row.Check != TCheckMark::None || row.Checked) action->setCheckable(true);
        if (row.Check != TCheckMark::None) {
            action->setChecked(row.Check == TCheckMark::On);
        }
        // Every shortcut lives on the window, whether or not a menu shows the action.
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, &row, action] { Dispatch([&] { ExecuteAction(row, *action); }); });
        FActions.emplace_back(&row, action);
    }
    PopUpWarnings1 = FindAction("PopUpWarnings1");
    FuseWarnings1 = FindAction("FuseWarnings1");

    BuildMenu(menuBar(), MainMenuLayout, std::size(MainMenuLayout));
    FindHelpItems();
    PopupMenu2 = PopupMenu("PopupMenu2", StatusMenuLayout, std::size(StatusMenuLayout));
    FLASHPOPUP = PopupMenu("FLASHPOPUP", FlashPopupLayout, std::size(FlashPopupLayout));
    FlashViewer->SetPopUpMenu(FLASHPOPUP);
    EEPROMPOPUP = PopupMenu("EEPROMPOPUP", EEPROMPopupLayout, std::size(EEPROMPopupLayout));
    EEPROMViewer->SetPopUpMenu(EEPROMPOPUP);

    connect(RESET, &QToolButton::clicked, FindAction("ResetIt"), &QAction::trigger);
    QAction* setup = FindAction("ProgrammerOptions");
    connect(ResetButton, &QToolButton::clicked, setup, &QAction::trigger);
    // The button follows its action; the frame keeps it off meanwhile.
    connect(setup, &QAction::changed, ResetButton, [this] { UpdateSetupButton(!Working()); });
}

QMenu* TMain::PopupMenu(const char* name, const TMenuEntry* entries, std::size_t count) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, this, [this] { Dispatch([this] { RunUpdates(); }); });
    BuildMenu(menu, entries, count);
    return menu;
}

QMenu* TMain::SubMenu(QWidget* parent, const QString& caption) {
    for (QMenu* menu : parent->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->title() == caption) return menu;
    auto* menu = new QMenu(caption, parent);
    parent->addAction(menu->menuAction());
    connect(menu, &QMenu::aboutToShow, this, [this] { Dispatch([this] { RunUpdates(); }); });
    return menu;
}

void TMain::BuildMenu(QWidget* menu, const TMenuEntry* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        QWidget* place = menu;
        for (const QString& caption : CaptionText(entries[i].Path).split('/', Qt::SkipEmptyParts))
            place = SubMenu(place, caption);
        if (entries[i].Action) {
            place->addAction(MenuItem(*place, entries[i]));
        } else {
            auto* separator = new QAction(place);
            separator->setSeparator(true);
            place->addAction(separator);
        }
    }
}

// An item with its own caption stands in for its action: it follows the action's enabled and checked
// state, shows its shortcut and triggers it.
QAction* TMain::MenuItem(QWidget& place, const TMenuEntry& entry) {
    QAction* action = FindAction(entry.Action);
    if (!entry.Caption) return action;
    QString caption = CaptionText(entry.Caption);
    if (!action->shortcut().isEmpty())
        caption += '\t' + action->shortcut().toString(QKeySequence::NativeText);
    auto* item = new QAction(caption, &place);
    item->setCheckable(action->isCheckable());
    const auto follow = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setChecked(action->isChecked());
    };
    follow();
    connect(action, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

QAction* TMain::FindAction(const char* name) const {
    for (const auto& [row, action] : FActions)
        if (std::strcmp(row->Name, name) == 0) return action;
    return nullptr;
}

void TMain::RunUpdate(const TActionRow& row, QAction& action) {
    if (row.Update) action.setEnabled((this->*row.Update)());
    if (row.Checked) action.setChecked((this->*row.Checked)());
}

void TMain::RunUpdates() {
    for (const auto& [row, action] : FActions)
        RunUpdate(*row, *action);
}

// A shortcut runs its update first and executes only an enabled command; so does every trigger.
void TMain::ExecuteAction(const TActionRow& row, QAction& action) {
    RunUpdate(row, action);
    if (action.isEnabled() && row.Execute) (this->*row.Execute)();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) Dispatch([this] { RunUpdates(); });
    return QMainWindow::eventFilter(watched, event);
}
