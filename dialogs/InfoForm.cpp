#include "dialogs/InfoForm.h"

#include "dialogs/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrintStatusD::TPrintStatusD(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintStatusD");
    setWindowTitle(ToQ("Information"));

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    CopyButton = new QPushButton(ToQ("Copy to Clipboard"), this);
    CopyButton->setObjectName("CopyButton");
    CloseButton = new QPushButton(ToQ("Close"), this);
    CloseButton->setObjectName("CloseButton");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CopyButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);

    connect(CopyButton, &QPushButton::clicked, this, &TPrintStatusD::CopyClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TPrintStatusD::CopyClick() {
    QGuiApplication::clipboard()->setText(Memo->toPlainText());
}
