#include "mainwindow/QtPrompts.h"

#include "dialogs/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

QMessageBox::Icon QtIcon(TBoxIcon icon) {
    switch (icon) {
    case TBoxIcon::Information:
        return QMessageBox::Information;
    case TBoxIcon::Warning:
        return QMessageBox::Warning;
    case TBoxIcon::Error:
        return QMessageBox::Critical;
    case TBoxIcon::Question:
        return QMessageBox::Question;
    case TBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Asks through one dialog set up as `dialog` says; fills the choice back in on success.
bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
    QFileDialog box(QApplication::activeWindow(), ToQ(dialog.Title));
    box.setAcceptMode(mode);
    box.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!dialog.OverwritePrompt) box.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtFilter(dialog.Filter).split(";;", Qt::SkipEmptyParts);
    box.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        box.selectNameFilter(filters[dialog.FilterIndex - 1]);
    box.setDefaultSuffix(ToQ(dialog.DefaultExt));
    if (!dialog.FileName.empty()) box.selectFile(ToQ(dialog.FileName));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    dialog.FileName = FromQ(box.selectedFiles().first());
    dialog.FilterIndex = static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1;
    return true;
}

} // namespace

QString QtFilter(const std::string& filter) {
    const QStringList parts = ToQ(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << (label.contains('(') ? label : label + " (" + patterns + ")");
    }
    return entries.join(";;");
}

void TQtPrompts::Message(const std::string& caption, const std::string& text, TBoxIcon icon) {
    QMessageBox box(QtIcon(icon), ToQ(caption), ToQ(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TQtPrompts::Confirm(const std::string& caption, const std::string& text, TBoxButtons buttons,
                         TBoxIcon icon) {
    const bool yesNo = buttons == TBoxButtons::YesNo;
    QMessageBox box(QtIcon(icon), ToQ(caption), ToQ(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    const int answer = box.exec();
    return answer == (yesNo ? QMessageBox::Yes : QMessageBox::Ok);
}

bool TQtPrompts::InputText(const std::string& caption, const std::string& prompt, std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), ToQ(caption), ToQ(prompt),
                                               QLineEdit::Normal, ToQ(value), &ok);
    if (ok) value = FromQ(text);
    return ok;
}

bool TQtPrompts::OpenFileName(TFileDialog& dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptOpen);
}

bool TQtPrompts::SaveFileName(TFileDialog& dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptSave);
}

void TQtPrompts::Beep() {
    QApplication::beep();
}
