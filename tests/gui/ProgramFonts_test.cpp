#include "TahomaMissing.h"

#include "dialogs/ProgramFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

QFont Face(const char* family, bool bold = false) {
    QFont font;
    font.setFamilies({QString::fromLatin1(family)});
    font.setBold(bold);
    return font;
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

TEST(ProgramFonts, WithoutTahomasFilesDejaVuSansTakesItsPlace) {
    {
        const TTahomaMissing missing(SansFace);
        EXPECT_EQ(QFontInfo(Face(TahomaFace)).family(), QString::fromLatin1(SansFace));
        EXPECT_EQ(QFontInfo(Face(TahomaFace, true)).family(), QString::fromLatin1(SansFace));
    }
    EXPECT_EQ(QFontInfo(Face(TahomaFace)).family(), QString::fromLatin1(TahomaFace));
}
