#pragma once
// The owner-drawn first panel of the status bar: the window paints it. The panel takes the width the
// bar gives it; its line is cut with an ellipsis where it does not fit and stands whole in its tool
// tip.

#include <QWidget>

#include <functional>

class QPainter;

class TStatusPanel : public QWidget {
public:
    using TOwnerDraw = std::function<void(QPainter& canvas, const QRect& rect)>;

    TStatusPanel(TOwnerDraw ownerDraw, QWidget* parent);

    void SetLine(const QString& line);
    // Where the line starts, right of the dot.
    int TextLeft() const { return 4 + height(); }
    // The line as far as it fits from TextLeft to the right edge.
    QString ShownLine() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TOwnerDraw OwnerDraw;
    QString FLine;
};
