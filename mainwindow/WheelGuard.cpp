#include "mainwindow/WheelGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QObject>

namespace {

class TWheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Left unaccepted, the wheel goes on to the scrolling box behind the list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
        event->ignore();
        return true;
    }
};

} // namespace

void GuardChoicesFromWheel(QWidget& page) {
    auto* guard = new TWheelGuard(&page);
    for (QComboBox* choice : page.findChildren<QComboBox*>()) {
        // The wheel would otherwise give the focus before the guard sees it.
        choice->setFocusPolicy(Qt::StrongFocus);
        choice->installEventFilter(guard);
    }
}
