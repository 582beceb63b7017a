#pragma once
// The faces the window draws with, each asked for by name so that whatever else the machine has
// installed cannot change what it draws. scripts/deps installs them: DejaVu from the font folders
// fontconfig reads, and Tahoma's free stand-in with Tahoma's metrics, which most distributions put
// in a folder fontconfig does not read, so the program registers its file itself.

#include <QFont>

#include <string>

inline constexpr char TahomaFace[] = "Tahoma";
// Everything else, and Tahoma's place when its files are missing.
inline constexpr char SansFace[] = "DejaVu Sans";
inline constexpr char MonoFace[] = "DejaVu Sans Mono";

// Where the packages put Tahoma's regular face when fontconfig does not know it: the wine packages
// of Debian, Ubuntu, Arch and openSUSE, Fedora's own package of the face, and wine's builds under
// /opt. The regular face only: the bold file beside it has the bold face's spacing but regular
// strokes, so bold text reads light and spaced out. Without it the font engine emboldens the
// regular face.
inline constexpr const char* TahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/fonts/wine-tahoma-fonts/tahoma.ttf",
    "/opt/wine-stable/share/wine/fonts/tahoma.ttf",
    "/opt/wine-staging/share/wine/fonts/tahoma.ttf",
    "/opt/wine-devel/share/wine/fonts/tahoma.ttf",
};

// Registers `tahomaFile` unless it is empty, names DejaVu Sans as Tahoma's stand-in and makes DejaVu
// Sans the application's face at the size the platform chose. Once, after the application is
// created.
void UseProgramFonts(const std::string& tahomaFile);
// The same with Tahoma's file as FindFontFile finds it; a machine without one draws the stand-in.
void UseProgramFonts();

// The fixed-pitch face, anti-aliased; its size is left to the widget's parent.
QFont MonoFont();
