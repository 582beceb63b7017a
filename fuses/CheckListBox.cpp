#include "fuses/CheckListBox.h"

#include "dialogs/QtText.h"
#include "model/HexConversions.h"

#include <QScrollBar>

#include <algorithm>

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {}

int TCheckListBox::Add(const std::string& text) {
    auto* entry = new QListWidgetItem(ToQ(text), this);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    updateGeometry();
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

int TCheckListBox::EntriesWidth() const {
    return 2 * frameWidth() + 2 * spacing() + std::max(0, sizeHintForColumn(0)) +
           verticalScrollBar()->sizeHint().width();
}

QSize TCheckListBox::sizeHint() const {
    QSize size = QListWidget::sizeHint();
    size.setWidth(std::max(size.width(), EntriesWidth()));
    return size;
}

QSize TCheckListBox::minimumSizeHint() const {
    QSize size = QListWidget::minimumSizeHint();
    size.setWidth(std::max(size.width(), EntriesWidth()));
    return size;
}
