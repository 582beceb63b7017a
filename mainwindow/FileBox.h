#pragma once
// The file dialog of the prompts seam. Each filter entry shows its label as stored while the listing
// follows the entry's own patterns, since a stored label may name them wrongly ("Intel Hex (*hex)")
// or not at all. A name typed without extension is completed from the chosen entry's extension, then
// from the dialog's default extensions. A name the file system's encoding cannot hold is refused
// with a warning, and the dialog stays open. Sizes, types and dates show whole; names take the rest
// of the width.

#include "mainwindow/Prompts.h"

#include <QFileDialog>
#include <QStringList>

class TFileBox : public QFileDialog {
    Q_OBJECT

public:
    TFileBox(const TFileDialog& dialog, AcceptMode mode, QWidget* parent = nullptr);

    // The chosen name and filter entry into `dialog`; false, leaving it alone, when the file system's
    // encoding cannot hold the name.
    bool Take(TFileDialog& dialog) const;
    // The chosen entry, counting from 1; 0 when none is.
    int ChosenEntry() const;

    // The size it opens at on a screen of `available` room where the user has given it none: room
    // for names of some forty characters beside whole sizes, types and dates, within the screen and
    // its title bar.
    QSize OpeningSize(const QRect& available) const;

    void accept() override;

private:
    // The extensions a name typed without one is tried with, in order.
    QStringList Completions() const;

    QStringList FLabels;      // as shown, one per entry
    QStringList FExtensions;  // of each entry, empty where its first pattern names none
    QStringList FDefaultExts; // the dialog's default extensions
};

// "Log file|*.log" in Qt's form: each label followed by its patterns in brackets, entries joined by
// ";;". The dialog hides the brackets, so the label shows as stored.
QString QtFilter(const std::string& filter);
