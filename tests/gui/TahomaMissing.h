#pragma once
// For the life of a scope, a machine without Tahoma's files: `face` stands in for it. Fonts made
// inside the scope resolve to the stand-in.

#include "dialogs/ProgramFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

class TTahomaMissing {
public:
    explicit TTahomaMissing(const char* face) {
        QFontDatabase::removeAllApplicationFonts();
        QFont::removeSubstitutions(QString::fromLatin1(TahomaFace));
        QFont::insertSubstitution(QString::fromLatin1(TahomaFace), QString::fromLatin1(face));
    }
    ~TTahomaMissing() { UseProgramFonts(); }
    TTahomaMissing(const TTahomaMissing&) = delete;
    TTahomaMissing& operator=(const TTahomaMissing&) = delete;
};
