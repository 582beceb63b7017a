#include "mainwindow/QtPrompts.h"

#include "dialogs/QtPath.h"
#include "dialogs/QtText.h"
#include "mainwindow/FileBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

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

const QString NoticeName = QStringLiteral("Notice");

// A box that stays open goes with the outermost window of the one the user works in, since a dialog
// it was asked from may close first.
QWidget* LastingParent() {
    QWidget* window = QApplication::activeWindow();
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

QMessageBox* OpenNotice(const QString& caption, const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->objectName() == NoticeName && box->isVisible() && box->windowTitle() == caption &&
            box->text() == text)
            return box;
    }
    return nullptr;
}

} // namespace

void TQtPrompts::Message(const std::string& caption, const std::string& text, TBoxIcon icon) {
    QMessageBox box(QtIcon(icon), ToQ(caption), ShownText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

// The same notice asked again while it is open comes to the front instead of opening twice.
void TQtPrompts::Notice(const std::string& caption, const std::string& text, TBoxIcon icon) {
    if (QMessageBox* open = OpenNotice(ToQ(caption), ShownText(text))) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* box =
        new QMessageBox(QtIcon(icon), ToQ(caption), ShownText(text), QMessageBox::Ok, LastingParent());
    box->setObjectName(NoticeName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool TQtPrompts::Confirm(const std::string& caption, const std::string& text, TBoxButtons buttons,
                         TBoxIcon icon) {
    const bool yesNo = buttons != TBoxButtons::OkCancel;
    QMessageBox box(QtIcon(icon), ToQ(caption), ShownText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    if (buttons == TBoxButtons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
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

bool TQtPrompts::RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
    TFileBox box(dialog, mode, QApplication::activeWindow());
    const QRect available = box.screen()->availableGeometry();
    const QSize opened =
        FFileBoxSize.isValid() ? FFileBoxSize.boundedTo(available.size()) : box.OpeningSize(available);
    box.resize(opened);
    const bool chosen = box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty() && box.Take(dialog);
    if (box.size() != opened) FFileBoxSize = box.size();
    return chosen;
}

void TQtPrompts::Beep() {
    QApplication::beep();
}
