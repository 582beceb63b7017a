#include "fuses/QtFuseQuestions.h"

#include "dialogs/QtText.h"

#include <QMessageBox>

bool TQtFuseQuestions::ConfirmFuse(const std::string& text) {
    QString shown = ToQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), shown,
                    QMessageBox::Yes | QMessageBox::No, Parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
