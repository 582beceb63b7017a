#include "fuses/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const char* title, std::initializer_list<const char*> entries, QWidget* parent)
    : QGroupBox(title, parent), Buttons(new QButtonGroup(this)) {
    auto* column = new QVBoxLayout(this);
    int id = 0;
    for (const char* entry : entries) {
        auto* button = new QRadioButton(entry, this);
        Buttons->addButton(button, id++);
        column->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const {
    return Buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = Buttons->button(index)) button->setChecked(true);
}

int TRadioGroup::Count() const {
    return static_cast<int>(Buttons->buttons().size());
}
