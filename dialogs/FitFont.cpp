#include "dialogs/FitFont.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Narrower than this a text is no longer comfortable to read.
constexpr int MinimumStretch = 70;

// A line takes its height or its spacing, whichever is more, so it fits however it is laid out.
int StackHeight(const QFont& font, const QStringList& lines) {
    const QFontMetrics metrics(font);
    return static_cast<int>(lines.size()) * std::max(metrics.height(), metrics.lineSpacing());
}

int Widest(const QFont& font, const QStringList& lines) {
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

} // namespace

QFont FitFont(QFont font, const QStringList& lines, QSize room) {
    const int designed = font.pixelSize();
    for (int pixels = designed; pixels >= designed / 2 && pixels > 0; --pixels) {
        QFont sized = font;
        sized.setPixelSize(pixels);
        if (StackHeight(sized, lines) > room.height()) continue;
        for (int stretch = 100; stretch >= MinimumStretch; stretch -= 2) {
            if (stretch != 100) sized.setStretch(stretch);
            if (Widest(sized, lines) <= room.width()) return sized;
        }
    }
    return font;
}
