#include "dialogs/Notes.h"

#include "dialogs/QtText.h"

#include <QLabel>
#include <QPalette>

QLabel* Note(const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQ(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* SpeedNote(QWidget* parent) {
    QLabel* note =
        Note("You should change this if verify errors occur on slow targets or on fast PC's above 2.5GHz.",
             parent);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    return note;
}
