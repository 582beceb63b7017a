#include "mainwindow/StatusPanel.h"

#include <QPainter>

#include <algorithm>

namespace {

// The width the panel has in the form; a wider window gives it more.
constexpr int FormWidth = 450;
// The status bar's height in the form, which the dot was drawn for.
constexpr int FormHeight = 17;

} // namespace

TStatusPanel::TStatusPanel(TOwnerDraw ownerDraw, QWidget* parent)
    : QWidget(parent), OwnerDraw(std::move(ownerDraw)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TStatusPanel::SetLine(const QString& line) {
    FLine = line;
    setToolTip(line);
    update();
}

QString TStatusPanel::ShownLine() const {
    return fontMetrics().elidedText(FLine, Qt::ElideRight, std::max(0, width() - TextLeft()));
}

QSize TStatusPanel::sizeHint() const {
    return {FormWidth, std::max(FormHeight, fontMetrics().height() + 2)};
}

// Narrow enough for the dot and a few letters, so a long line never widens the window.
QSize TStatusPanel::minimumSizeHint() const {
    const int height = sizeHint().height();
    return {4 + height + fontMetrics().averageCharWidth() * 4, height};
}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    OwnerDraw(canvas, rect());
}
