#include "dialogs/ProgramFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QString>

void UseProgramFonts() {
    for (const char* file : TahomaFiles)
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    QFont::removeSubstitutions(QString::fromLatin1(TahomaFace));
    QFont::insertSubstitution(QString::fromLatin1(TahomaFace), QString::fromLatin1(SansFace));
    QFont font = QApplication::font();
    font.setFamilies({QString::fromLatin1(SansFace)});
    QApplication::setFont(font);
}

QFont MonoFont() {
    QFont font;
    font.setFamilies({QString::fromLatin1(MonoFace)});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
