// The window's commands as one table, the menus as layouts over it, and the update pass that enables
// them: before a menu opens, before a shortcut executes and after every frame.

#include "mainwindow/MainActions.h"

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
    {.Name = "PopUpWarnings1", .Caption = "Pop up Warnings", .Check = TCheckMark::Off},
    {.Name = "FuseWarnings1", .Caption = "Fuse Warnings", .Check = TCheckMark::On},
    {.Name = "ClearStatus1", .Caption = "&Clear Status", .Execute = &TMain::ClearStatus1Click},
    {.Name = "SaveStatus1", .Caption = "Save Status", .Execute = &TMain::SaveStatus1Click},
    {.Name = "JvApplicationHotKey1",
     .Caption = "",
     .Shortcut = "Ctrl+Alt+Z",
     .Execute = &TMain::JvApplicationHotKey1HotKey,
     .Update = &TMain::CanOperate,
     .Scope = TShortcutScope::Application},
};

constexpr TMenuEntry MainMenuLayout[] = {
    {"&File", "FileExit"},
    {"&View", "PopUpWarnings1"},
    {"&View", "FuseWarnings1"},
};

constexpr TMenuEntry StatusMenuLayout[] = {
    {"", "ClearStatus1"},
    {"", "SaveStatus1"},
};

} // namespace

void TMain::CreateActions() {
    for (const TActionRow& row : ActionTable) {
        auto* action = new QAction(ToQ(row.Caption), this);
        action->setObjectName(row.Name);
        if (*row.Hint) {
            action->setToolTip(ToQ(row.Hint));
            action->setStatusTip(ToQ(row.Hint));
        }
        if (*row.Shortcut) action->setShortcut(QKeySequence(ToQ(row.Shortcut)));
        if (row.Scope == TShortcutScope::Application) action->setShortcutContext(Qt::ApplicationShortcut);
        if (row.Check != TCheckMark::None) {
            action->setCheckable(true);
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
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { Dispatch([this] { RunUpdates(); }); });
    BuildMenu(PopupMenu2, StatusMenuLayout, std::size(StatusMenuLayout));

    connect(RESET, &QToolButton::clicked, FindAction("ResetIt"), &QAction::trigger);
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
        for (const QString& caption : ToQ(entries[i].Path).split('/', Qt::SkipEmptyParts))
            place = SubMenu(place, caption);
        if (entries[i].Action) {
            place->addAction(FindAction(entries[i].Action));
        } else {
            auto* separator = new QAction(place);
            separator->setSeparator(true);
            place->addAction(separator);
        }
    }
}

QAction* TMain::FindAction(const char* name) const {
    for (const auto& [row, action] : FActions)
        if (std::strcmp(row->Name, name) == 0) return action;
    return nullptr;
}

void TMain::RunUpdate(const TActionRow& row, QAction& action) {
    if (row.Update) action.setEnabled((this->*row.Update)());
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
