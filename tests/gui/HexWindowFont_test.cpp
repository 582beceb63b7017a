#include "FontScope.h"

#include "dialogs/HexWindow.h"
#include "dialogs/ProgramFonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The left edges of the character cells on line 0: the address, both digits of each byte and the
// character column, without the cursor's byte (drawn inverted at address 0).
std::vector<int> CellLefts(const THexGeometry& g) {
    std::vector<int> lefts;
    for (int k = 0; k < 8; ++k)
        lefts.push_back(THexGeometry::Margin + k * g.CharWidth);
    for (int i = 1; i < 16; ++i)
        for (int k = 0; k < 2; ++k)
            lefts.push_back(g.HexX(i) + k * g.CharWidth);
    for (int i = 0; i < 16; ++i)
        lefts.push_back(g.AsciiX(i));
    return lefts;
}

bool Inked(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

// Where a run of inked pixel columns on line 0 leaves the cell it starts in, or ink outside the
// line's rows; empty when every glyph keeps inside its cell with a blank column and row before the
// next.
std::string GlyphOutsideItsCell(const QImage& image, const THexGeometry& g) {
    const int top = g.LineY(0);
    const int bottom = top + g.LineHeight - 1;
    const int cursorLeft = g.HexX(0);
    const int cursorRight = cursorLeft + 2 * g.CharWidth;
    const auto cursor = [&](int x) { return x >= cursorLeft && x < cursorRight; };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() && (y < top || y >= bottom); ++x)
            if (!cursor(x) && Inked(image, x, y))
                return "ink at row " + std::to_string(y) + " outside the line";
    std::vector<bool> column(static_cast<std::size_t>(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < bottom && !cursor(x); ++y)
            if (Inked(image, x, y)) column[static_cast<std::size_t>(x)] = true;
    const std::vector<int> lefts = CellLefts(g);
    for (int x = 0; x < image.width(); ++x) {
        if (!column[static_cast<std::size_t>(x)]) continue;
        int end = x;
        while (end < image.width() && column[static_cast<std::size_t>(end)])
            ++end;
        bool inside = false;
        for (const int left : lefts)
            inside |= x >= left && end <= left + g.CharWidth - 1;
        if (!inside) return "ink from column " + std::to_string(x) + " to " + std::to_string(end - 1);
        x = end;
    }
    return "";
}

} // namespace

// Every byte value is drawn once, sixteen at a time on a view of one line, and each glyph keeps
// inside its cell: no two glyphs touch, whatever the application's font size.
TEST(HexWindowFont, EveryGlyphStaysInsideItsCellAtTheDefaultAndALargerFont) {
    for (const double scale : FontScales) {
        SCOPED_TRACE(scale);
        const TFontScope font(scale);
        THexList buffer;
        buffer.SetSize(16);
        THexWindow window;
        window.SetData(&buffer);
        const THexGeometry& g = window.View().Geometry();
        window.resize(g.ImageWidth() + 40, THexGeometry::Margin + g.LineHeight + 2);
        for (int line = 0; line < 16; ++line) {
            for (std::uint32_t i = 0; i < 16; ++i)
                buffer.SetValue(i, static_cast<std::uint8_t>(line * 16 + static_cast<int>(i)));
            QImage image(window.size(), QImage::Format_RGB32);
            QPainter painter(&image);
            window.PaintBuffer(painter);
            painter.end();
            EXPECT_EQ(GlyphOutsideItsCell(image, g), "") << "bytes from " << line * 16;
        }
    }
}

// The view draws in the program's fixed-pitch face, smoothed, at the application's size, and its
// cells follow when that size changes after the view was made.
TEST(HexWindowFont, TheFaceIsFixedPitchAntialiasedAndFollowsTheApplicationsSize) {
    THexWindow window;
    const QFontInfo face(window.font());
    EXPECT_EQ(face.family(), QString::fromLatin1(MonoFace));
    EXPECT_TRUE(face.fixedPitch());
    EXPECT_FALSE(window.font().styleStrategy() & QFont::NoAntialias);
    EXPECT_EQ(window.font().pointSizeF(), QApplication::font().pointSizeF());
    const int pitch = window.View().Geometry().CharWidth;
    const int height = window.View().Geometry().LineHeight;
    {
        const TFontScope larger(FontScales[1]);
        // As the running application tells each window.
        QEvent change(QEvent::ApplicationFontChange);
        QApplication::sendEvent(&window, &change);
        EXPECT_EQ(window.font().pointSizeF(), QApplication::font().pointSizeF());
        EXPECT_GT(window.View().Geometry().CharWidth, pitch);
        EXPECT_GT(window.View().Geometry().LineHeight, height);
    }
    QEvent change(QEvent::ApplicationFontChange);
    QApplication::sendEvent(&window, &change);
    EXPECT_EQ(window.View().Geometry().CharWidth, pitch);

    // Edges blend into the background.
    THexList buffer;
    buffer.SetSize(16);
    window.SetData(&buffer);
    window.resize(window.View().Geometry().ImageWidth(), 60);
    QImage image(window.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    window.PaintBuffer(painter);
    painter.end();
    int shades = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shades += qGray(image.pixel(x, y)) > 40 && qGray(image.pixel(x, y)) < 215;
    EXPECT_GT(shades, 0);
}
