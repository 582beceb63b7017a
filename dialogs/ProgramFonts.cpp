#include "dialogs/ProgramFonts.h"

#include "dialogs/FontFiles.h"
#include "dialogs/QtPath.h"

#include <QApplication>
#include <QFontDatabase>
#include <QString>

void UseProgramFonts(const std::string& tahomaFile) {
    if (!tahomaFile.empty()) QFontDatabase::addApplicationFont(PathToQ(tahomaFile));
    QFont::removeSubstitutions(QString::fromLatin1(TahomaFace));
    QFont::insertSubstitution(QString::fromLatin1(TahomaFace), QString::fromLatin1(SansFace));
    QFont font = QApplication::font();
    font.setFamilies({QString::fromLatin1(SansFace)});
    QApplication::setFont(font);
}

void UseProgramFonts() {
    UseProgramFonts(FindFontFile(TahomaFace, TahomaFiles));
}

QFont MonoFont() {
    QFont font;
    font.setFamilies({QString::fromLatin1(MonoFace)});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
