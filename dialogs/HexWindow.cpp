#include "dialogs/HexWindow.h"

#include "dialogs/ProgramFonts.h"
#include "dialogs/QtText.h"
#include "model/HexConversions.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::optional<THexKey> KeyOf(int key) {
    switch (key) {
    case Qt::Key_Home:
        return THexKey::Home;
    case Qt::Key_End:
        return THexKey::End;
    case Qt::Key_PageUp:
        return THexKey::PageUp;
    case Qt::Key_PageDown:
        return THexKey::PageDown;
    case Qt::Key_Left:
        return THexKey::Left;
    case Qt::Key_Right:
        return THexKey::Right;
    case Qt::Key_Up:
        return THexKey::Up;
    case Qt::Key_Down:
        return THexKey::Down;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return THexKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return THexKey::Enter;
    case Qt::Key_Escape:
        return THexKey::Escape;
    case Qt::Key_Backspace:
        return THexKey::Backspace;
    case Qt::Key_Control:
        return THexKey::Ctrl;
    default:
        return std::nullopt;
    }
}

std::optional<TScrollCode> ScrollCodeOf(int action, bool dragging) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return TScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return TScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return TScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return TScrollCode::PageDown;
    case QAbstractSlider::SliderToMinimum:
        return TScrollCode::Top;
    case QAbstractSlider::SliderToMaximum:
        return TScrollCode::Bottom;
    case QAbstractSlider::SliderMove:
        return dragging ? TScrollCode::ThumbTrack : TScrollCode::ThumbPosition;
    default:
        return std::nullopt;
    }
}

// Bytes without a printable glyph (control codes, DEL) show as a dot, so the column stays aligned.
char Shown(std::uint8_t b) {
    return (b < 0x20 || (b >= 0x7F && b < 0xA0)) ? '.' : static_cast<char>(b);
}

// Every character the view draws, each drawn at the left of a cell of one size.
struct TCharCell {
    int Width;
    int Height;
    int Left;     // of the glyph's origin in the cell
    int Baseline; // below the cell's top
};

// The face's real advance and line height, rounded up and widened until every glyph the view draws
// leaves a blank pixel column and row before the next cell; a glyph that reaches left of its origin
// or above the ascent moves in by as much.
TCharCell CharCell(const QFont& font) {
    const QFontMetricsF metrics(font);
    QRectF ink;
    for (int code = 0x20; code <= 0xFF; ++code)
        ink |= metrics.boundingRect(QChar(static_cast<uchar>(Shown(static_cast<std::uint8_t>(code)))));
    const auto up = [](qreal v) { return static_cast<int>(std::ceil(v)); };
    const int left = std::max(0, up(-ink.left()));
    const int above = std::max(up(metrics.ascent()), up(-ink.top()));
    const int below = std::max(up(metrics.descent()), up(ink.bottom()) + 1);
    return {std::max(up(metrics.horizontalAdvance(QLatin1Char('A'))), left + up(ink.right()) + 1),
            above + below, left, above};
}

QColor StatusColor(TProgStatus status, const QColor& error, const QColor& pass, const QColor& data) {
    if (status & ps_failed) return error;
    if (status & ps_verified) return pass;
    return data;
}

} // namespace

THexWindow::THexWindow(QWidget* parent) : QWidget(parent), ScrollBar(new QScrollBar(Qt::Vertical, this)) {
    // The size follows the application's font.
    setFont(MonoFont());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(ScrollBar, &QScrollBar::actionTriggered, this, &THexWindow::ScrollBarAction);
    connect(ScrollBar, &QScrollBar::sliderReleased, this,
            [this] { ScrollTo(TScrollCode::ThumbPosition, ScrollBar->sliderPosition(), false); });
    resize(150, 100);
    UpdateGeometry();
}

void THexWindow::SetData(THexList* data) {
    State.SetData(data);
    SyncScrollBar();
}

void THexWindow::ResetView() {
    State.ResetView();
    SyncScrollBar();
}

void THexWindow::ClearBuffer() {
    State.ClearBuffer();
}

void THexWindow::SetCursorPos(std::int64_t address) {
    State.SetCursorPos(address);
}

void THexWindow::ScrollTo(TScrollCode code, std::int64_t position, bool keep) {
    if (!State.ScrollTo(code, position, keep)) return;
    SyncScrollBar();
    update();
}

std::string THexWindow::CellHint(int x, int y) const {
    if (QGuiApplication::overrideCursor()) return "";
    return State.CellHint(x, y);
}

void THexWindow::SetBackColor(const QColor& color) {
    BackColor = color;
    update();
}

void THexWindow::SetLabelColor(const QColor& color) {
    LabelColor = color;
    update();
}

void THexWindow::SetDataColor(const QColor& color) {
    DataColor = color;
    update();
}

void THexWindow::SetAsciiColor(const QColor& color) {
    AsciiColor = color;
    update();
}

void THexWindow::SetReadOnly(bool on) {
    State.SetReadOnly(on);
    update();
}

void THexWindow::UpdateGeometry() {
    const TCharCell cell = CharCell(font());
    THexGeometry geometry;
    geometry.CharWidth = cell.Width;
    geometry.LineHeight = cell.Height;
    GlyphLeft = cell.Left;
    Baseline = cell.Baseline;
    State.SetGeometry(geometry, height());
    ScrollBar->setGeometry(width() - ScrollBar->sizeHint().width(), 0, ScrollBar->sizeHint().width(),
                           height());
    SyncScrollBar();
}

void THexWindow::SyncScrollBar() {
    const QSignalBlocker blocker(ScrollBar);
    ScrollBar->setRange(0, static_cast<int>(State.ScrollMax()));
    ScrollBar->setPageStep(State.VisibleLast() + 1);
    ScrollBar->setValue(static_cast<int>(State.ScrollPos()));
    ScrollBar->setEnabled(State.ScrollMax() > 0);
}

void THexWindow::ScrollBarAction(int action) {
    const std::optional<TScrollCode> code = ScrollCodeOf(action, ScrollBar->isSliderDown());
    if (!code || *code == TScrollCode::ThumbTrack) return;
    if (State.ScrollTo(*code, ScrollBar->sliderPosition(), false)) update();
    // The view decides where the thumb ends up, not the scroll bar's own step.
    ScrollBar->setSliderPosition(static_cast<int>(State.ScrollPos()));
}

bool THexWindow::event(QEvent* event) {
    // Tab belongs to the view (it switches sides), not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void THexWindow::resizeEvent(QResizeEvent*) {
    UpdateGeometry();
}

void THexWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        UpdateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void THexWindow::focusInEvent(QFocusEvent*) {
    update();
}

// Ctrl+Tab leaves the view: the parent gets the focus and the key, e.g. to switch pages.
void THexWindow::HandOnCtrlTab(QKeyEvent* event) {
    QWidget* parent = parentWidget();
    if (!parent) return;
    parent->setFocus(Qt::TabFocusReason);
    QCoreApplication::postEvent(parent, new QKeyEvent(QEvent::KeyPress, event->key(), event->modifiers(),
                                                      event->text(), event->isAutoRepeat()));
}

void THexWindow::keyPressEvent(QKeyEvent* event) {
    // Every key stays here, so that a dialog around the view does not act on it.
    event->accept();
    if (!State.GetData()) return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (const std::optional<THexKey> key = KeyOf(event->key())) {
        if (*key == THexKey::Tab && ctrl) HandOnCtrlTab(event);
        if (State.KeyDown(*key, ctrl)) {
            SyncScrollBar();
            update();
        }
        return;
    }
    // With Alt held a letter or digit is a menu key, not typing; Ctrl+Alt is AltGr on some systems.
    if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier) return;
    bool changed = false;
    for (const QChar c : event->text())
        if (c.unicode() <= 0xFF) changed |= State.Char(static_cast<std::uint8_t>(c.unicode()));
    if (changed) update();
}

void THexWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (PopUpMenu) PopUpMenu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !State.GetData()) return;
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (State.LeftClick(at.x(), at.y())) update();
}

void THexWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const std::string hint = CellHint(at.x(), at.y());
    if (hint.empty()) {
        QToolTip::hideText();
        LastHintAddress = -1;
        return;
    }
    const std::int64_t address = State.CellAt(at.x(), at.y())->Address;
    if (address == LastHintAddress) return;
    LastHintAddress = address;
    const QString text = ToQ(hint).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void THexWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBuffer(painter);
}

void THexWindow::PaintBuffer(QPainter& painter) const {
    painter.fillRect(rect(), BackColor);
    painter.setFont(font());
    if (State.GetData()) {
        DrawLines(painter);
        DrawCursor(painter);
    } else {
        DrawPlaceholder(painter);
    }
}

// One character a cell, so that the pitch, not the face's spacing, places each glyph.
void THexWindow::DrawText(QPainter& painter, int x, int y, const std::string& text) const {
    const int pitch = State.Geometry().CharWidth;
    for (std::size_t k = 0; k < text.size(); ++k)
        painter.drawText(QPoint(x + GlyphLeft + static_cast<int>(k) * pitch, y + Baseline),
                         ToQ(text.substr(k, 1)));
}

void THexWindow::DrawPlaceholder(QPainter& painter) const {
    const THexGeometry& g = State.Geometry();
    std::string cells;
    for (int i = 0; i < 16; ++i)
        cells += " XX";
    painter.setPen(Qt::black);
    for (int i = 0; i <= State.VisibleLast(); ++i)
        DrawText(painter, THexGeometry::Margin, g.LineY(i),
                 "XXXXXX" + IntToHex(i, 2) + cells + " 0123456789ABCDEF");
}

void THexWindow::DrawLines(QPainter& painter) const {
    const THexGeometry& g = State.Geometry();
    const THexList& data = *State.GetData();
    const std::int64_t size = data.Size();
    for (int n = 0; n <= State.VisibleLast(); ++n) {
        const std::int64_t first = (State.TopLine() + n) * 16;
        if (first >= size) break;
        const int y = g.LineY(n);
        painter.setPen(LabelColor);
        DrawText(painter, THexGeometry::Margin, y, IntToHex(static_cast<std::uint32_t>(first), 8));
        for (int i = 0; i < 16 && first + i < size; ++i) {
            const auto address = static_cast<std::uint32_t>(first + i);
            painter.setPen(StatusColor(data.GetStatus(address), ErrorColor, PassColor, DataColor));
            DrawText(painter, g.HexX(i), y, IntToHex(data.GetValue(address), 2));
        }
        painter.setPen(AsciiColor);
        for (int i = 0; i < 16 && first + i < size; ++i)
            DrawText(painter, g.AsciiX(i), y,
                     std::string(1, Shown(data.GetValue(static_cast<std::uint32_t>(first + i)))));
    }
}

void THexWindow::DrawCursor(QPainter& painter) const {
    const THexGeometry& g = State.Geometry();
    const std::int64_t line = State.CursorAddress() / 16 - State.TopLine();
    if (line < 0 || line > State.VisibleLast()) return;
    const int column = static_cast<int>(State.CursorAddress() % 16);
    const int y = g.LineY(static_cast<int>(line));
    const std::uint8_t byte = State.GetData()->GetValue(static_cast<std::uint32_t>(State.CursorAddress()));
    if (State.AsciiSide()) {
        const int x = g.AsciiX(column);
        painter.fillRect(x, y, g.CharWidth, g.LineHeight, Qt::black);
        painter.setPen(Qt::white);
        DrawText(painter, x, y, std::string(1, Shown(byte)));
        return;
    }
    const int x = g.HexX(column);
    if (!State.Editing()) {
        painter.fillRect(x, y, 2 * g.CharWidth, g.LineHeight, Qt::black);
        painter.setPen(Qt::white);
        DrawText(painter, x, y, IntToHex(byte, 2));
        return;
    }
    painter.fillRect(x, y, 2 * g.CharWidth, g.LineHeight, palette().highlight());
    painter.setPen(palette().highlightedText().color());
    DrawText(painter, x, y, State.EditBuffer());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x - 2, y - 2, 2 * g.CharWidth + 4, g.LineHeight + 5);
}
