#include "dialogs/ProgramFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QFont Face(const char* family, bool bold = false) {
    QFont font;
    font.setFamilies({QString::fromLatin1(family)});
    font.setBold(bold);
    return font;
}

// How dark a text draws per pixel of its width: heavier strokes, more ink.
double InkPerPixel(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 2 + metrics.ascent(), text);
    painter.end();
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink / metrics.horizontalAdvance(text);
}

} // namespace

// The tests see the program's faces and nothing else of the machine's, so that installing a font
// changes no result. Qt adds its three generic names whatever is installed.
TEST(ProgramFonts, TheTestsSeeTheProgramsFacesAlone) {
    QStringList families = QFontDatabase::families();
    families.sort();
    EXPECT_EQ(families.join(", ").toStdString(),
              "DejaVu Sans, DejaVu Sans Mono, DejaVu Serif, Monospace, Sans Serif, Serif, Tahoma");
}

TEST(ProgramFonts, EachFaceIsTheOneAskedFor) {
    const struct {
        const char* name;
        QFont font;
        const char* family;
        bool bold;
    } cases[] = {
        {"application", QApplication::font(), SansFace, false},
        {"fixed pitch", MonoFont(), MonoFace, false},
        {"Tahoma", Face(TahomaFace), TahomaFace, false},
        {"Tahoma bold", Face(TahomaFace, true), TahomaFace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFontInfo face(c.font);
        EXPECT_EQ(face.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(face.bold(), c.bold);
    }
    EXPECT_TRUE(QFontInfo(MonoFont()).fixedPitch());
}

// The program's own stand-in, not one a test puts in its place: named by the program, since the
// machine's font configuration would choose its own face for a family it does not have. A machine
// without Tahoma's file hears nothing of it.
TEST(ProgramFonts, WithoutTahomasFileDejaVuSansTakesItsPlaceSilently) {
    QFontDatabase::removeAllApplicationFonts();
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    UseProgramFonts(std::string());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // Qt keeps the names in lower case.
    EXPECT_EQ(QFont::substitutes(QString::fromLatin1(TahomaFace)).join(", ").toStdString(),
              QString::fromLatin1(SansFace).toLower().toStdString());
    EXPECT_EQ(QFontInfo(Face(TahomaFace)).family(), QString::fromLatin1(SansFace));
    EXPECT_EQ(QFontInfo(Face(TahomaFace, true)).family(), QString::fromLatin1(SansFace));
    UseProgramFonts();
    EXPECT_EQ(QFontInfo(Face(TahomaFace)).family(), QString::fromLatin1(TahomaFace));
}

// The advert's bold texts draw with heavier strokes than its plain ones, not merely wider spaced.
TEST(ProgramFonts, BoldTahomaDrawsHeavierStrokes) {
    QFont plain = Face(TahomaFace);
    plain.setPixelSize(16);
    QFont bold = plain;
    bold.setBold(true);
    const QString text = QStringLiteral("Why not upgrade to USB?");
    EXPECT_GT(InkPerPixel(bold, text), 1.25 * InkPerPixel(plain, text));
}
