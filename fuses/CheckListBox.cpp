#include "fuses/CheckListBox.h"

#include "dialogs/QtText.h"
#include "model/hexfu.h"

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {}

int TCheckListBox::Add(const std::string& text) {
    auto* entry = new QListWidgetItem(ToQ(text), this);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    return count() - 1;
}

std::string TCheckListBox::Text(int index) const {
    return FromQ(item(index)->text());
}

bool TCheckListBox::Checked(int index) const {
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool on) {
    item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::IndexOf(std::string_view text) const {
    for (int i = 0; i < count(); ++i)
        if (SameTextAscii(Text(i), text)) return i;
    return -1;
}
