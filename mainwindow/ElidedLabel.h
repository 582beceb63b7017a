#pragma once
// A one-line label that takes the width it is given: a text that does not fit is cut with an
// ellipsis and stands whole in the tool tip, so a long text never widens the window.

#include <QLabel>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text, also as the tool tip.
    void SetLine(const QString& text);
    // The text as far as it fits.
    QString ShownLine() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
