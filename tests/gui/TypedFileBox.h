#pragma once
// The window's real file dialog as the user meets it: a name typed in a folder and confirmed. A box
// the dialog warns in is closed at once and its text kept, since it would wait for ever.

#include "ScriptedPrompts.h"
#include "mainwindow/FileBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <deque>
#include <utility>
#include <vector>

struct TTypedName {
    bool Accepted = false;
    TFileDialog Chosen; // as the dialog gave it back
    QString Warning;    // the text of the box it warned in; empty when it warned in none
};

inline TTypedName TypeInFileBox(const TFileDialog& dialog, QFileDialog::AcceptMode mode,
                                const QString& folder, const QString& name) {
    TFileBox box(dialog, mode);
    box.setDirectory(folder);
    box.selectFile(folder + "/" + name);
    TTypedName typed{false, dialog, {}};
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &box) {
            const auto* message = qobject_cast<QMessageBox*>(modal);
            typed.Warning = message ? message->text() : modal->windowTitle();
            modal->close();
        }
    });
    guard.start(0);
    box.accept();
    guard.stop();
    typed.Accepted = box.result() == QDialog::Accepted && box.Take(typed.Chosen);
    return typed;
}

// Answers the window's file dialogs by typing into the real dialog, and its other questions from
// the script.
class TTypingPrompts : public TScriptedPrompts {
public:
    bool OpenFileName(TFileDialog& dialog) override { return Type(dialog, QFileDialog::AcceptOpen); }
    bool SaveFileName(TFileDialog& dialog) override { return Type(dialog, QFileDialog::AcceptSave); }

    std::deque<std::pair<QString, QString>> Names; // folder and name; cancelled once they run out
    std::vector<QString> Warnings;

private:
    bool Type(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
        if (Names.empty()) return false;
        const auto [folder, name] = Names.front();
        Names.pop_front();
        const TTypedName typed = TypeInFileBox(dialog, mode, folder, name);
        if (!typed.Warning.isEmpty()) Warnings.push_back(typed.Warning);
        if (typed.Accepted) dialog = typed.Chosen;
        return typed.Accepted;
    }
};
