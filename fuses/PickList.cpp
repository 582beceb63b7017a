#include "fuses/PickList.h"

#include "dialogs/QtText.h"
#include "fuses/ChoiceText.h"

#include <QComboBox>
#include <QSignalBlocker>

QComboBox* NewPickList(std::initializer_list<const char*> entries, QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (const char* entry : entries)
        list->addItem(entry);
    list->setCurrentIndex(-1);
    return list;
}

void ReplaceEntries(QComboBox& list, const std::string& text) {
    if (text.empty()) return;
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const std::string& entry : ChoiceEntries(text))
        list.addItem(ToQ(entry));
    list.setCurrentIndex(-1);
}
