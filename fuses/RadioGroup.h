#pragma once
// A titled group of radio buttons with one selected entry.

#include <QGroupBox>

#include <initializer_list>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const char* title, std::initializer_list<const char*> entries, QWidget* parent = nullptr);

    // The selected entry; -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;

private:
    QButtonGroup* Buttons;
};
