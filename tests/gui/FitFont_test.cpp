#include "dialogs/FitFont.h"
#include "dialogs/ProgramFonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QFont Face(const char* family, int pixels, bool bold) {
    QFont font;
    font.setFamilies({QString::fromLatin1(family)});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

bool Condensed(const QFont& font) {
    return font.stretch() != QFont::AnyStretch && font.stretch() < QFont::Unstretched;
}

const QStringList Heading{"Why not upgrade to USB?"};
const QStringList Points{"Same easy to use interface", "", "Much, much faster", "", "Auto ISP speed setting"};

} // namespace

// A font that already fits keeps its size; one that does not is condensed where it is too wide and
// made smaller where it is too tall, until each line fits the box.
TEST(FitFont, TextsFitTheirBoxCondensedBeforeTheyAreMadeSmaller) {
    const struct {
        const char* name;
        QFont font;
        QStringList lines;
        QSize room;
        int pixels; // expected size; 0: smaller than the font's own
        bool condensed;
    } cases[] = {
        {"fits as it is", Face(TahomaFace, 16, true), Heading, {260, 19}, 16, false},
        {"too wide", Face(SansFace, 16, true), Heading, {208, 19}, 16, true},
        {"too tall", Face(SansFace, 16, true), Heading, {260, 16}, 0, false},
        {"too tall and too wide", Face("DejaVu Serif", 16, true), Heading, {180, 15}, 0, true},
        {"several lines too tall", Face(MonoFace, 12, true), Points, {200, 60}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont fitted = FitFont(c.font, c.lines, c.room);
        const QFontMetrics metrics(fitted);
        for (const QString& line : c.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.room.width()) << line.toStdString();
        EXPECT_LE(c.lines.size() * std::max(metrics.height(), metrics.lineSpacing()), c.room.height());
        if (c.pixels)
            EXPECT_EQ(fitted.pixelSize(), c.pixels);
        else
            EXPECT_LT(fitted.pixelSize(), c.font.pixelSize());
        EXPECT_EQ(Condensed(fitted), c.condensed) << fitted.stretch();
        EXPECT_EQ(QFontInfo(fitted).family(), QFontInfo(c.font).family());
        EXPECT_EQ(fitted.bold(), c.font.bold());
    }
}

// No size down to half of the font's own fits: the font is left as it is rather than shrunk to
// nothing.
TEST(FitFont, ABoxNoSizeFitsLeavesTheFontAsItIs) {
    const QFont font = Face(SansFace, 16, true);
    EXPECT_EQ(FitFont(font, Heading, {40, 8}), font);
}
