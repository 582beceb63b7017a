#include "dialogs/ProgrammerInfoDialog.h"

#include "dialogs/QtText.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* PlainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(ToQ(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TFISPStat::TFISPStat(QWidget* parent) : QDialog(parent) {
    setObjectName("FISPStat");
    setWindowTitle(ToQ("ISP Information"));

    SoftRev = PlainLabel("", this);
    SoftRev->setObjectName("SoftRev");
    FirmRev = PlainLabel("", this);
    FirmRev->setObjectName("FirmRev");
    AddInfo = new QListWidget(this);
    AddInfo->setObjectName("AddInfo");
    Button2 = new QPushButton(ToQ("Copy to Clipboard"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(ToQ("Close"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);

    auto* revisions = new QGridLayout;
    revisions->addWidget(PlainLabel("ISP Version:", this), 0, 0);
    revisions->addWidget(SoftRev, 0, 1);
    revisions->addWidget(PlainLabel("ISP Firmware Revision:", this), 1, 0);
    revisions->addWidget(FirmRev, 1, 1);
    revisions->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(revisions);
    layout->addWidget(PlainLabel("Additional Information:", this));
    layout->addWidget(AddInfo, 1);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &TFISPStat::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    resize(416, 199);
}

void TFISPStat::Execute(const std::string& softwareRevision, const std::string& firmwareRevision,
                        const std::vector<std::string>& lines) {
    SoftRev->setText(ToQ(softwareRevision));
    FirmRev->setText(ToQ(firmwareRevision));
    for (const std::string& line : lines)
        AddInfo->addItem(ToQ(line));
    exec();
}

// Copies the dialog as text and leaves it open.
void TFISPStat::Button2Click() {
    std::string text = "ISP Information\r\n";
    text += "ISP Software Revision: " + FromQ(SoftRev->text()) + "\r\n";
    text += "ISP Firmware Revision: " + FromQ(FirmRev->text()) + "\r\n";
    text += "Additional Information:\r\n";
    for (int i = 0; i < AddInfo->count(); ++i)
        text += FromQ(AddInfo->item(i)->text()) + "\r\n";
    QGuiApplication::clipboard()->setText(ToQ(text));
}

void RunISPInformation(QWidget* parent, const std::string& softwareRevision,
                       const std::string& firmwareRevision, const std::vector<std::string>& lines) {
    TFISPStat form(parent);
    form.Execute(softwareRevision, firmwareRevision, lines);
}
