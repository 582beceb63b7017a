#pragma once
// The application's font scaled for the life of a scope, as a user's larger system font scales it.
// Widgets made inside the scope take it.

#include <QApplication>
#include <QFont>

// The default font and one a good deal larger.
inline constexpr double FontScales[] = {1.0, 1.6};

class TFontScope {
public:
    explicit TFontScope(double scale) : Saved(QApplication::font()) {
        QFont font = Saved;
        if (Saved.pointSizeF() > 0)
            font.setPointSizeF(Saved.pointSizeF() * scale);
        else
            font.setPixelSize(static_cast<int>(Saved.pixelSize() * scale));
        QApplication::setFont(font);
    }
    ~TFontScope() { QApplication::setFont(Saved); }
    TFontScope(const TFontScope&) = delete;
    TFontScope& operator=(const TFontScope&) = delete;

private:
    QFont Saved;
};
