#pragma once
// Every modal question, message box, input box and file dialog of the window goes through this seam,
// and so does the system beep, so that tests can answer and count them.

#include <string>

enum class TBoxIcon { None, Information, Warning, Error, Question };
// The first button is the default, except with YesNoDefaultNo.
enum class TBoxButtons { YesNo, OkCancel, YesNoDefaultNo };

// A file dialog that keeps its last name and filter choice between uses.
struct TFileDialog {
    std::string Title;
    std::string Filter; // "label|pattern|label|pattern...", patterns joined by ';'
    // Extensions for a name typed without one, as "log" or "*.hex;*.s90", after the chosen entry's
    // own: a save takes the first, an open the first that names a file.
    std::string DefaultExt;
    std::string FileName; // shown first; the chosen name on success
    int FilterIndex = 1;  // 1-based, also the choice on success
    bool OverwritePrompt = false;
};

class TPrompts {
public:
    virtual ~TPrompts() = default;

    // A box with one OK button.
    virtual void Message(const std::string& caption, const std::string& text, TBoxIcon icon) = 0;
    // The same box without waiting: the caller goes on at once, and the box closes when the user
    // confirms it. Where no such box exists, the waiting one serves.
    virtual void Notice(const std::string& caption, const std::string& text, TBoxIcon icon) {
        Message(caption, text, icon);
    }
    // True on Yes or OK.
    virtual bool Confirm(const std::string& caption, const std::string& text, TBoxButtons buttons,
                         TBoxIcon icon) = 0;
    // True on OK, with `value` holding the entry.
    virtual bool InputText(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // True when the user chose a file; `dialog` then holds the name and filter choice.
    virtual bool OpenFileName(TFileDialog& dialog) = 0;
    virtual bool SaveFileName(TFileDialog& dialog) = 0;
    virtual void Beep() = 0;
};

// The seam in use: the Qt dialogs unless a test installed its own.
TPrompts& Prompts();
// Installs `prompts` (not owned); nullptr restores the Qt dialogs.
void SetPrompts(TPrompts* prompts);
