#pragma once
// The prompts seam answered by the user through Qt's standard boxes and file dialogs. One lives for
// the run, and with it the size the user gave the file dialogs.

#include "mainwindow/Prompts.h"

#include <QFileDialog>
#include <QSize>

class TQtPrompts : public TPrompts {
public:
    void Message(const std::string& caption, const std::string& text, TBoxIcon icon) override;
    void Notice(const std::string& caption, const std::string& text, TBoxIcon icon) override;
    bool Confirm(const std::string& caption, const std::string& text, TBoxButtons buttons,
                 TBoxIcon icon) override;
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool OpenFileName(TFileDialog& dialog) override;
    bool SaveFileName(TFileDialog& dialog) override;
    void Beep() override;

private:
    bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode);

    // The size the user last gave a file dialog, which the next one opens at; none until then.
    QSize FFileBoxSize;
};
