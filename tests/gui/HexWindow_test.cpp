#include "dialogs/HexWindow.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Four whole lines visible (VL = 3).
constexpr int ShownLines = 4;

// Every byte holds its address' low byte and was verified, so a write-back shows as a status change.
void FillVerified(THexList& buffer, std::uint32_t size) {
    buffer.SetSize(size);
    for (std::uint32_t a = 0; a < size; ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a));
        buffer.SetStatus(a, ps_verified);
    }
}

// A hidden widget gets its resize event only when shown.
void ShowWithLines(THexWindow& window, int lines) {
    window.resize(800, THexGeometry::Margin + lines * window.View().Geometry().LineHeight + 2);
    window.show();
}

struct TStep {
    enum { Key, Type, ClickHex, ClickAscii, ScrollBar } kind;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    const char* text = "";
    int line = 0, column = 0;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
};
TStep Key(Qt::Key key) {
    return {TStep::Key, key};
}
TStep Ctrl(Qt::Key key) {
    return {TStep::Key, key, Qt::ControlModifier};
}
TStep Type(const char* text) {
    return {TStep::Type, Qt::Key_unknown, Qt::NoModifier, text};
}
TStep AltType(const char* text) {
    return {TStep::Type, Qt::Key_unknown, Qt::AltModifier, text};
}
TStep ClickHex(int line, int cell) {
    return {TStep::ClickHex, Qt::Key_unknown, Qt::NoModifier, "", line, cell};
}
TStep ClickAscii(int line, int column) {
    return {TStep::ClickAscii, Qt::Key_unknown, Qt::NoModifier, "", line, column};
}
TStep ScrollBar(QAbstractSlider::SliderAction action) {
    return {TStep::ScrollBar, Qt::Key_unknown, Qt::NoModifier, "", 0, 0, action};
}

void Apply(THexWindow& window, const TStep& step) {
    const THexGeometry& g = window.View().Geometry();
    switch (step.kind) {
    case TStep::Key:
        QTest::keyClick(&window, step.key, step.mods);
        break;
    case TStep::Type:
        QTest::keyClicks(&window, step.text, step.mods);
        break;
    case TStep::ClickHex:
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.HexX(step.column) + 1, g.LineY(step.line) + 1));
        break;
    case TStep::ClickAscii:
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.AsciiX(step.column) + 1, g.LineY(step.line) + 1));
        break;
    case TStep::ScrollBar:
        window.findChild<QScrollBar*>()->triggerAction(step.action);
        break;
    }
}

} // namespace

TEST(HexWindow, KeySequencesMoveTheCursorAndLandEditsWhereTyped) {
    struct Case {
        const char* name;
        std::uint32_t size;
        std::vector<TStep> steps;
        std::int64_t cursor, top;
        std::uint32_t address; // byte checked
        std::uint8_t value;
        TProgStatus status;
    };
    const Case cases[] = {
        // The top line stops where the last line shows at the bottom, as for the scroll bar.
        {"ctrl+end", 64, {Ctrl(Qt::Key_End)}, 0x3F, 0, 0, 0x00, ps_verified},
        {"ctrl+end, more lines than shown", 256, {Ctrl(Qt::Key_End)}, 0xFF, 12, 0, 0x00, ps_verified},
        {"ctrl+down at the end",
         256,
         {Ctrl(Qt::Key_End), Ctrl(Qt::Key_Down)},
         0xFF,
         12,
         0,
         0x00,
         ps_verified},
        {"scroll bar down at the end",
         256,
         {Ctrl(Qt::Key_End), ScrollBar(QAbstractSlider::SliderSingleStepAdd)},
         0xFF,
         12,
         0,
         0x00,
         ps_verified},
        {"ctrl+up from the end moves one line",
         256,
         {Ctrl(Qt::Key_End), Ctrl(Qt::Key_Up)},
         0xE0,
         11,
         0,
         0x00,
         ps_verified},
        {"scroll bar up from the end moves one line",
         256,
         {Ctrl(Qt::Key_End), ScrollBar(QAbstractSlider::SliderSingleStepSub)},
         0xE0,
         11,
         0,
         0x00,
         ps_verified},
        {"end of line", 64, {Key(Qt::Key_Right), Key(Qt::Key_End)}, 0x0F, 0, 0, 0x00, ps_verified},
        {"ctrl+home",
         64,
         {Key(Qt::Key_Down), Key(Qt::Key_Right), Ctrl(Qt::Key_Home)},
         0,
         0,
         0,
         0x00,
         ps_verified},
        {"home",
         64,
         {Key(Qt::Key_Down), Key(Qt::Key_Right), Key(Qt::Key_Home)},
         0x10,
         0,
         0,
         0x00,
         ps_verified},
        {"short last line", 20, {Ctrl(Qt::Key_End)}, 0x13, 0, 0x13, 0x13, ps_verified},
        {"page down clamps",
         256,
         {Ctrl(Qt::Key_End), Key(Qt::Key_Up), Key(Qt::Key_PageDown)},
         0xFF,
         12,
         0,
         0x00,
         ps_verified},
        {"page up clamps", 256, {Key(Qt::Key_Right), Key(Qt::Key_PageUp)}, 0, 0, 0, 0x00, ps_verified},
        {"page down", 256, {Key(Qt::Key_PageDown)}, 0x30, 0, 0, 0x00, ps_verified},
        {"ctrl+page down", 256, {Key(Qt::Key_Right), Ctrl(Qt::Key_PageDown)}, 0x30, 0, 0, 0x00, ps_verified},
        {"past the last shown line's start",
         256,
         {Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Right)},
         0x31,
         3,
         0,
         0x00,
         ps_verified},
        {"at the last shown line's start",
         256,
         {Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Down)},
         0x30,
         0,
         0,
         0x00,
         ps_verified},
        {"ctrl+down scrolls", 256, {Ctrl(Qt::Key_Down)}, 0x10, 1, 0, 0x00, ps_verified},
        {"ctrl+up at the top", 256, {Ctrl(Qt::Key_Up)}, 0, 0, 0, 0x00, ps_verified},
        {"two digits", 256, {Key(Qt::Key_Down), Type("3f")}, 0x11, 0, 0x10, 0x3F, ps_normal},
        {"one digit dropped by a move",
         256,
         {Key(Qt::Key_Down), Type("3"), Key(Qt::Key_Left)},
         0x0F,
         0,
         0x10,
         0x10,
         ps_verified},
        {"dropped digit then a new byte",
         256,
         {Type("3"), Key(Qt::Key_Right), Type("45")},
         0x02,
         0,
         0x01,
         0x45,
         ps_normal},
        {"...and the old byte is untouched",
         256,
         {Type("3"), Key(Qt::Key_Right), Type("45")},
         0x02,
         0,
         0x00,
         0x00,
         ps_verified},
        {"non-digits ignored", 256, {Type("g z"), Key(Qt::Key_Right)}, 0x01, 0, 0x00, 0x00, ps_verified},
        {"click writes back on a move",
         256,
         {ClickHex(2, 1), Key(Qt::Key_Right)},
         0x22,
         0,
         0x21,
         0x21,
         ps_normal},
        {"...only the clicked byte",
         256,
         {ClickHex(2, 1), Key(Qt::Key_Right), Key(Qt::Key_Right)},
         0x23,
         0,
         0x22,
         0x22,
         ps_verified},
        {"typing over a clicked byte", 256, {ClickHex(0, 5), Type("78")}, 0x06, 0, 0x05, 0x78, ps_normal},
        {"enter with one digit writes nothing",
         256,
         {ClickHex(0, 5), Type("A"), Key(Qt::Key_Return)},
         0x05,
         0,
         0x05,
         0x05,
         ps_verified},
        {"enter writes the shown value back",
         256,
         {ClickHex(0, 5), Key(Qt::Key_Return)},
         0x05,
         0,
         0x05,
         0x05,
         ps_normal},
        {"esc cancels the shown value",
         256,
         {ClickHex(0, 5), Key(Qt::Key_Escape), Key(Qt::Key_Right)},
         0x06,
         0,
         0x05,
         0x05,
         ps_verified},
        {"click on the character side writes nothing",
         256,
         {ClickAscii(2, 1), Key(Qt::Key_Down)},
         0x31,
         3,
         0x21,
         0x21,
         ps_verified},
        {"character side typing", 256, {Key(Qt::Key_Tab), Type("A")}, 0x01, 0, 0x00, 0x41, ps_normal},
        // Alt with a letter or digit is a menu key, not typing; the cursor keys still act.
        {"alt+digits type nothing", 256, {AltType("12")}, 0x00, 0, 0x00, 0x00, ps_verified},
        {"alt+letter on the character side",
         256,
         {Key(Qt::Key_Tab), AltType("A")},
         0x00,
         0,
         0x00,
         0x00,
         ps_verified},
        {"alt+end", 64, {TStep{TStep::Key, Qt::Key_End, Qt::AltModifier}}, 0x0F, 0, 0, 0x00, ps_verified},
        {"tab back to the hex side",
         256,
         {Key(Qt::Key_Tab), Key(Qt::Key_Backtab), Type("12")},
         0x01,
         0,
         0x00,
         0x12,
         ps_normal},
        {"typing at the last byte stays there",
         20,
         {Ctrl(Qt::Key_End), Type("AB")},
         0x13,
         0,
         0x13,
         0xAB,
         ps_normal},
    };
    for (const Case& c : cases) {
        THexList buffer;
        FillVerified(buffer, c.size);
        THexWindow window;
        ShowWithLines(window, ShownLines);
        window.SetData(&buffer);
        ASSERT_EQ(window.View().VisibleLast(), ShownLines - 1);
        for (const TStep& step : c.steps)
            Apply(window, step);
        EXPECT_EQ(window.View().CursorAddress(), c.cursor) << c.name;
        EXPECT_EQ(window.View().TopLine(), c.top) << c.name;
        EXPECT_EQ(buffer.GetValue(c.address), c.value) << c.name;
        EXPECT_EQ(buffer.GetStatus(c.address), c.status) << c.name;
    }
}

TEST(HexWindow, ScrollCodesMoveTheTopLineAndPullTheCursorIntoView) {
    struct Case {
        std::uint32_t size;
        std::vector<std::pair<TScrollCode, std::int64_t>> codes;
        std::int64_t top, cursor, scroll;
    };
    const Case cases[] = {
        // Bottom shows the last line at the bottom of the view, never an empty view.
        {256, {{TScrollCode::Bottom, 0}}, 12, 0xC0, 12},
        {64, {{TScrollCode::Bottom, 0}}, 0, 0, 0},
        {20, {{TScrollCode::Bottom, 0}}, 0, 0, 0},
        {256, {{TScrollCode::LineDown, 0}}, 1, 0x10, 1},
        {256, {{TScrollCode::PageDown, 0}, {TScrollCode::LineUp, 0}}, 2, 0x30, 2},
        {256, {{TScrollCode::ThumbPosition, 100}}, 12, 0xC0, 12},
        {256, {{TScrollCode::ThumbPosition, 5}, {TScrollCode::ThumbTrack, 9}}, 5, 0x50, 5},
        {256, {{TScrollCode::Bottom, 0}, {TScrollCode::Top, 0}}, 0, 0x30, 0},
        {256, {{TScrollCode::PageDown, 0}, {TScrollCode::PageUp, 0}, {TScrollCode::PageUp, 0}}, 0, 0x30, 0},
    };
    for (const Case& c : cases) {
        THexList buffer;
        FillVerified(buffer, c.size);
        THexWindow window;
        ShowWithLines(window, ShownLines);
        window.SetData(&buffer);
        for (const auto& [code, position] : c.codes)
            window.ScrollTo(code, position, false);
        EXPECT_EQ(window.View().TopLine(), c.top) << c.size;
        EXPECT_EQ(window.View().CursorAddress(), c.cursor) << c.size;
        EXPECT_EQ(window.View().ScrollPos(), c.scroll) << c.size;
    }
}

TEST(HexWindow, TheScrollBarDrivesTheView) {
    THexList buffer;
    FillVerified(buffer, 256);
    THexWindow window;
    ShowWithLines(window, ShownLines);
    window.SetData(&buffer);
    auto* bar = window.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 12);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(window.View().TopLine(), 12);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(window.View().TopLine(), 11);
    EXPECT_EQ(bar->value(), 11);

    // A taller view lowers the limit, and the top line follows it.
    Apply(window, Ctrl(Qt::Key_End));
    ShowWithLines(window, 2 * ShownLines);
    EXPECT_EQ(bar->maximum(), 8);
    EXPECT_EQ(window.View().TopLine(), 8);
    EXPECT_EQ(window.View().CursorAddress(), 0xFF);

    THexList small;
    FillVerified(small, 64);
    window.SetData(&small);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(window.View().TopLine(), 0);
}

TEST(HexWindow, ResetAndClear) {
    THexList buffer;
    FillVerified(buffer, 256);
    THexWindow window;
    ShowWithLines(window, ShownLines);
    window.SetData(&buffer);
    Apply(window, ClickHex(1, 3));
    Apply(window, Type("7"));
    window.ClearBuffer();
    EXPECT_FALSE(window.View().Editing());
    EXPECT_EQ(buffer.GetValue(0x13), 0xFF);
    EXPECT_EQ(buffer.GetStatus(0x13), ps_normal);
    Apply(window, Ctrl(Qt::Key_End));
    window.ResetView();
    EXPECT_EQ(window.View().CursorAddress(), 0);
    EXPECT_EQ(window.View().TopLine(), 0);
    EXPECT_EQ(window.View().EditBuffer(), "");
}

// Read-only, the view drops the edit under way and takes no typing on either side, but still moves;
// once editable again, typing lands as before.
TEST(HexWindow, AReadOnlyViewMovesButTakesNoTyping) {
    THexList buffer;
    FillVerified(buffer, 256);
    const THexList before = buffer;
    THexWindow window;
    ShowWithLines(window, ShownLines);
    window.SetData(&buffer);
    Apply(window, ClickHex(1, 3));
    Apply(window, Type("7"));
    window.SetReadOnly(true);
    EXPECT_FALSE(window.View().Editing());
    Apply(window, Type("45"));
    Apply(window, Key(Qt::Key_Return));
    Apply(window, Key(Qt::Key_Tab));
    Apply(window, Type("AB"));
    Apply(window, Key(Qt::Key_Right));
    EXPECT_EQ(window.View().CursorAddress(), 0x14);
    for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
        ASSERT_EQ(buffer.GetValue(a), before.GetValue(a)) << a;
        ASSERT_EQ(buffer.GetStatus(a), before.GetStatus(a)) << a;
    }
    window.SetReadOnly(false);
    Apply(window, Type("A"));
    EXPECT_EQ(buffer.GetValue(0x14), 'A');
}

TEST(HexWindow, WithoutABufferInputIsIgnored) {
    THexWindow window;
    ShowWithLines(window, ShownLines);
    Apply(window, Ctrl(Qt::Key_End));
    Apply(window, Type("12"));
    Apply(window, ClickHex(1, 1));
    EXPECT_EQ(window.View().CursorAddress(), 0);
    EXPECT_FALSE(window.View().Editing());
    EXPECT_EQ(window.CellHint(window.View().Geometry().HexX(0) + 1, 5), "");
}

namespace {

std::set<QRgb> ColoursIn(const QImage& image, const QRect& r) {
    std::set<QRgb> colours;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

// The text is anti-aliased: every pixel of `r` lies between the background and the ink, as its edges
// blend the two, and some are mostly ink.
testing::AssertionResult InkOn(const QImage& image, const QRect& r, QColor back, QColor ink) {
    const int channels[3][2] = {
        {back.red(), ink.red()}, {back.green(), ink.green()}, {back.blue(), ink.blue()}};
    int inked = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int values[3] = {pixel.red(), pixel.green(), pixel.blue()};
            // How far from the background toward the ink, measured on the channel that differs most.
            int widest = 0;
            for (int c = 0; c < 3; ++c)
                if (std::abs(channels[c][1] - channels[c][0]) >
                    std::abs(channels[widest][1] - channels[widest][0]))
                    widest = c;
            const double t =
                double(values[widest] - channels[widest][0]) / (channels[widest][1] - channels[widest][0]);
            for (int c = 0; c < 3; ++c)
                if (std::abs(values[c] - (channels[c][0] + t * (channels[c][1] - channels[c][0]))) > 3 ||
                    t < -0.01 || t > 1.01)
                    return testing::AssertionFailure()
                           << pixel.name().toStdString() << " at " << x << "," << y << " is no blend of "
                           << back.name().toStdString() << " and " << ink.name().toStdString();
            inked += t > 0.5;
        }
    if (inked == 0) return testing::AssertionFailure() << "no ink in the cell";
    return testing::AssertionSuccess();
}

} // namespace

TEST(HexWindow, CellsArePaintedInTheirStatusColour) {
    THexList buffer;
    buffer.SetSize(16);
    for (std::uint32_t a = 0; a < 16; ++a)
        buffer.SetValue(a, 0x88);
    buffer.SetStatus(1, ps_failed);
    buffer.SetStatus(2, ps_verified);
    buffer.SetStatus(3, ps_programmed);
    buffer.SetStatus(4, ps_failed | ps_verified);
    THexWindow window;
    ShowWithLines(window, ShownLines);
    window.SetDataColor(QColor(0, 0, 255));
    window.SetData(&buffer);
    const QImage image = window.grab().toImage();
    const THexGeometry& g = window.View().Geometry();
    auto cell = [&](int i) { return QRect(g.HexX(i), g.LineY(0), 2 * g.CharWidth, g.LineHeight); };
    const QColor white(Qt::white), black(Qt::black), red(255, 0, 0), green(0, 128, 0), blue(0, 0, 255);
    EXPECT_TRUE(InkOn(image, cell(1), white, red));
    EXPECT_TRUE(InkOn(image, cell(2), white, green));
    EXPECT_TRUE(InkOn(image, cell(3), white, blue));
    EXPECT_TRUE(InkOn(image, cell(4), white, red));
    // The cursor cell is white on black; the address is in the label colour.
    EXPECT_TRUE(InkOn(image, cell(0), black, white));
    EXPECT_TRUE(
        InkOn(image, QRect(THexGeometry::Margin, g.LineY(0), 8 * g.CharWidth, g.LineHeight), white, green));
    // No second line for a 16-byte buffer.
    EXPECT_EQ(ColoursIn(image, QRect(0, g.LineY(1), g.ImageWidth(), g.LineHeight)), std::set<QRgb>{0xFFFFFF});
}

TEST(HexWindow, WithoutABufferPlaceholderLinesFillTheView) {
    THexWindow window;
    ShowWithLines(window, ShownLines);
    const QImage image = window.grab().toImage();
    const THexGeometry& g = window.View().Geometry();
    for (int line = 0; line < ShownLines; ++line)
        EXPECT_TRUE(InkOn(image, QRect(g.HexX(0), g.LineY(line), 2 * g.CharWidth, g.LineHeight), Qt::white,
                          Qt::black))
            << line;
}

TEST(HexWindow, CellHintNamesTheByteUnderThePoint) {
    THexList buffer;
    buffer.SetSize(20);
    buffer.SetValue(0, 0x41);
    buffer.SetValue(0x12, 0xA5);
    THexViewState view;
    view.SetGeometry(THexGeometry{8, 16}, THexGeometry::Margin + 4 * 16);
    view.SetData(&buffer);
    const THexGeometry& g = view.Geometry();
    EXPECT_EQ(view.CellHint(g.HexX(0) + 1, g.LineY(0) + 1),
              "Address : 0x00000000\rHex Data: 0x41\rDec Data: 65\rBin Data: 0100 0001\rAs Ascii: A");
    EXPECT_EQ(view.CellHint(g.AsciiX(2) + 1, g.LineY(1) + 1),
              "Address : 0x00000012\r\nHex Data: 0xA5\rDec Data: 165\rBin Data: 1010 0101\rAs Ascii: \xA5");
    // Address 20 (the row below the last byte), the address column, past the character column.
    EXPECT_EQ(view.CellHint(g.HexX(4) + 1, g.LineY(1) + 1), "");
    EXPECT_EQ(view.CellHint(g.HexX(0) + 1, g.LineY(2) + 1), "");
    EXPECT_EQ(view.CellHint(THexGeometry::Margin + 1, g.LineY(0) + 1), "");
    EXPECT_EQ(view.CellHint(g.AsciiX(16) + 1, g.LineY(0) + 1), "");

    THexWindow window;
    window.SetData(&buffer);
    const THexGeometry& wg = window.View().Geometry();
    EXPECT_NE(window.CellHint(wg.HexX(0) + 1, wg.LineY(0) + 1), "");
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_EQ(window.CellHint(wg.HexX(0) + 1, wg.LineY(0) + 1), "");
    QGuiApplication::restoreOverrideCursor();
}

TEST(HexWindow, SetCursorPosResolvesThePendingEditAtTheOldAddress) {
    THexList buffer;
    FillVerified(buffer, 256);
    THexWindow window;
    ShowWithLines(window, ShownLines);
    window.SetData(&buffer);

    Apply(window, ClickHex(0, 5));
    window.SetCursorPos(0x20);
    EXPECT_EQ(buffer.GetStatus(0x05), ps_normal);
    EXPECT_EQ(buffer.GetStatus(0x20), ps_verified);
    EXPECT_FALSE(window.View().Editing());

    Apply(window, ClickHex(0, 6));
    Apply(window, Type("7"));
    window.SetCursorPos(0x30);
    EXPECT_EQ(buffer.GetValue(0x06), 0x06);
    EXPECT_EQ(buffer.GetStatus(0x06), ps_verified);
    // Still editing: the new cell shows its value, so the next move writes it back.
    EXPECT_EQ(window.View().EditBuffer(), "30");
    window.SetCursorPos(-5);
    EXPECT_EQ(window.View().CursorAddress(), 0);
    EXPECT_EQ(buffer.GetStatus(0x30), ps_normal);
}
