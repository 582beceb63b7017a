#include "mainwindow/StatusPanel.h"

#include <QPainter>

TStatusPanel::TStatusPanel(TOwnerDraw ownerDraw, QWidget* parent)
    : QWidget(parent), OwnerDraw(std::move(ownerDraw)) {}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    OwnerDraw(canvas, rect());
}
