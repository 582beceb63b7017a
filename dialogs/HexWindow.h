#pragma once
// Hex view of one memory image: per line the address, sixteen bytes in hexadecimal coloured by
// their programming status, and the same bytes as characters. Cursor, in-place editing, scrolling
// and hints are decided by THexViewState; this widget turns Qt input into its calls and paints
// what it holds, visible lines only.

#include "dialogs/HexViewState.h"

#include <QColor>
#include <QWidget>

#include <string>

class QMenu;
class QPainter;
class QScrollBar;

class THexWindow : public QWidget {
    Q_OBJECT

public:
    explicit THexWindow(QWidget* parent = nullptr);

    // Not owned. Binding a buffer resets the view; nothing is repainted.
    void SetData(THexList* data);
    THexList* GetData() const { return State.GetData(); }

    void ResetView();
    void ClearBuffer();
    void SetCursorPos(std::int64_t address);
    // While read-only the view takes no typing; a pending edit is dropped.
    void SetReadOnly(bool on);
    void ScrollTo(TScrollCode code, std::int64_t position, bool keep);
    // Draws the whole view onto any paint device the size of the widget.
    void PaintBuffer(QPainter& painter) const;
    // Empty while an operation shows the busy cursor.
    std::string CellHint(int x, int y) const;
    const THexViewState& View() const { return State; }

    // These four repaint at once; the status colours take effect at the next paint.
    void SetBackColor(const QColor& color);
    void SetLabelColor(const QColor& color);
    void SetDataColor(const QColor& color);
    void SetAsciiColor(const QColor& color);
    void SetErrorColor(const QColor& color) { ErrorColor = color; }
    void SetPassColor(const QColor& color) { PassColor = color; }
    QColor GetBackColor() const { return BackColor; }
    QColor GetLabelColor() const { return LabelColor; }
    QColor GetDataColor() const { return DataColor; }
    QColor GetAsciiColor() const { return AsciiColor; }
    QColor GetErrorColor() const { return ErrorColor; }
    QColor GetPassColor() const { return PassColor; }

    // Not owned; shown on a right click.
    void SetPopUpMenu(QMenu* menu) { PopUpMenu = menu; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateGeometry();
    void SyncScrollBar();
    void ScrollBarAction(int action);
    void HandOnCtrlTab(QKeyEvent* event);
    void DrawPlaceholder(QPainter& painter) const;
    void DrawLines(QPainter& painter) const;
    void DrawCursor(QPainter& painter) const;
    void DrawText(QPainter& painter, int x, int y, const std::string& text) const;

    THexViewState State;
    QScrollBar* ScrollBar;
    QMenu* PopUpMenu = nullptr;
    std::int64_t LastHintAddress = -1;
    // Where each glyph's origin sits in its character cell.
    int GlyphLeft = 0;
    int Baseline = 0;
    QColor BackColor{Qt::white};
    QColor LabelColor{0, 128, 0};
    QColor DataColor{Qt::black};
    QColor AsciiColor{Qt::black};
    QColor ErrorColor{255, 0, 0};
    QColor PassColor{0, 128, 0};
};
