#include "dialogs/LoadConfigForm.h"

#include "dialogs/QtText.h"
#include "platform/RegIniFile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TLoadConfigForm::TLoadConfigForm(TGuard guard, QWidget* parent) : QDialog(parent), Guard(std::move(guard)) {
    setObjectName("LoadConfigForm");
    resize(418, 168);

    lbselect = new QListWidget(this);
    lbselect->setObjectName("lbselect");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Delete = new QPushButton(ToQ("Delete"), this);
    Delete->setObjectName("Delete");
    Delete->setAutoDefault(false);
    bCancel = new QPushButton(ToQ("Cancel"), this);
    bCancel->setObjectName("bCancel");
    bCancel->setAutoDefault(false);
    bOK = new QPushButton(ToQ("OK"), this);
    bOK->setObjectName("bOK");
    bOK->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Edit1);
    buttons->addWidget(Delete);
    buttons->addStretch();
    buttons->addWidget(bCancel);
    buttons->addWidget(bOK);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lbselect, 1);
    layout->addLayout(buttons);

    // A line chosen by mouse or keyboard counts as a click on it.
    connect(lbselect, &QListWidget::itemSelectionChanged, this, [this] {
        lbselectClick();
        UpdateActions();
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    connect(Delete, &QPushButton::clicked, this, [this] { Guard([this] { adeleteExecute(); }); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (aOKUpdate()) accept();
    });
    // A double-click anywhere in the list, on a line or not, takes the selected line.
    lbselect->viewport()->installEventFilter(this);
}

bool TLoadConfigForm::Execute(std::string& name, const std::vector<std::string>& keys, std::uint8_t mode) {
    FPaths.clear();
    FMode = mode;
    if (mode == LoadMode) setWindowTitle(ToQ("Load Configuration"));
    if (mode == SaveMode) setWindowTitle(ToQ("Save Configuration"));
    Edit1->setReadOnly(mode == LoadMode);
    FKeys = keys;
    ListKeys();
    if (mode == SaveMode) Edit1->setText(ToQ(name));
    UpdateActions();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        if (mode == LoadMode) {
            const TLine& line = FPaths[static_cast<std::size_t>(SelectedLine())];
            name = line.Key + line.Name;
        } else {
            name = FromQ(Edit1->text());
        }
    }
    FPaths.clear();
    return ok;
}

void TLoadConfigForm::ListKeys() {
    lbselect->clear();
    FPaths.clear();
    for (const std::string& key : FKeys)
        AddSections(key);
}

void TLoadConfigForm::AddSections(const std::string& key) {
    FLastKey = key;
    for (const std::string& name : TRegIniFile(key).ReadSections()) {
        lbselect->addItem(ToQ(name));
        FPaths.push_back({key, name});
    }
}

int TLoadConfigForm::SelectedLine() const {
    const QList<QListWidgetItem*> selected = lbselect->selectedItems();
    return selected.isEmpty() ? -1 : lbselect->row(selected.front());
}

bool TLoadConfigForm::aOKUpdate() const {
    if (FMode == LoadMode) return SelectedLine() >= 0;
    if (FMode == SaveMode) return !Edit1->text().isEmpty();
    return false;
}

bool TLoadConfigForm::adeleteUpdate() const {
    return SelectedLine() >= 0;
}

void TLoadConfigForm::UpdateActions() {
    bOK->setEnabled(aOKUpdate());
    Delete->setEnabled(adeleteUpdate());
}

void TLoadConfigForm::lbselectClick() {
    const int line = SelectedLine();
    if (line >= 0) Edit1->setText(lbselect->item(line)->text());
}

void TLoadConfigForm::lbselectDblClick() {
    const int line = SelectedLine();
    if (line >= 0 && !lbselect->item(line)->text().isEmpty() && aOKUpdate()) accept();
}

// No question is asked: the line's subkey goes with all it holds, and the list is read again.
void TLoadConfigForm::adeleteExecute() {
    const int line = SelectedLine();
    if (line < 0) return;
    const TLine& chosen = FPaths[static_cast<std::size_t>(line)];
    TRegIniFile place(chosen.Key);
    place.DeleteSubKey(chosen.Name);
    place.UpdateFile();
    ListKeys();
    UpdateActions();
}

bool TLoadConfigForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbselect->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const bool handled = QDialog::eventFilter(watched, event);
        lbselectDblClick();
        return handled;
    }
    return QDialog::eventFilter(watched, event);
}
