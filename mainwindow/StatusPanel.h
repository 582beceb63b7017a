#pragma once
// The owner-drawn first panel of the status bar: the window paints it.

#include <QWidget>

#include <functional>

class QPainter;

class TStatusPanel : public QWidget {
public:
    using TOwnerDraw = std::function<void(QPainter& canvas, const QRect& rect)>;

    TStatusPanel(TOwnerDraw ownerDraw, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TOwnerDraw OwnerDraw;
};
