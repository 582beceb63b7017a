#pragma once
// Row formats of the window's command table and of its menu layouts.

#include "mainwindow/Main.h"

// A check item's mark at start; Qt inverts it on every trigger.
enum class TCheckMark { None, Off, On };
// Where the shortcut works: while the window is active, or anywhere in the application.
enum class TShortcutScope { Window, Application };

struct TActionRow {
    const char* Name;                   // object name of the action
    const char* Caption;                // as stored: "&" marks the access key, "&&" stands for one "&"
    const char* Hint = "";              // tool tip and status tip
    const char* Shortcut = "";          // key sequences ("F6", "Ctrl+Shift+F6; Ctrl+Alt+F6"); the first shows
    void (TMain::*Execute)() = nullptr; // none for a check item that only carries its mark
    bool (TMain::*Update)() = nullptr;  // the enable test; none: always enabled
    bool (TMain::*Checked)() = nullptr; // the check mark, set with the enable test
    TCheckMark Check = TCheckMark::None;
    TShortcutScope Scope = TShortcutScope::Window;
};

struct TMenuEntry {
    const char* Path;   // sub-menu captions joined by '/' ("&Device/&Program"); "" for the menu itself
    const char* Action; // a row name of the command table; nullptr for a separator
    const char* Caption = nullptr; // the item's own caption where it differs from the action's
};
