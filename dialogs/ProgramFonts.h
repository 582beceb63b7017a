#pragma once
// The faces the window draws with, each asked for by name so that whatever else the machine has
// installed cannot change what it draws. scripts/deps installs them: DejaVu from the font folders
// fontconfig reads, and Tahoma's free stand-in with Tahoma's metrics from a folder it does not read,
// so the program registers those files itself.

#include <QFont>

inline constexpr char TahomaFace[] = "Tahoma";
// Everything else, and Tahoma's place when its files are missing.
inline constexpr char SansFace[] = "DejaVu Sans";
inline constexpr char MonoFace[] = "DejaVu Sans Mono";

// The regular face only: the bold file beside it has the bold face's spacing but regular strokes,
// so bold text reads light and spaced out. Without it the font engine emboldens the regular face.
inline constexpr const char* TahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
};

// Registers Tahoma's files, names DejaVu Sans as its stand-in and makes DejaVu Sans the
// application's face at the size the platform chose. Once, after the application is created.
void UseProgramFonts();

// The fixed-pitch face, anti-aliased; its size is left to the widget's parent.
QFont MonoFont();
