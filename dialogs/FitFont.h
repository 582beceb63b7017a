#pragma once
// Sizes a text to its box in whatever face the font resolves to. Places made for one face keep
// their texts whole in another: a wider face is condensed, a taller one made smaller.

#include <QFont>
#include <QSize>
#include <QStringList>

// The largest pixel size of `font`, down to half of its own, at which `lines` stacked fit `room`'s
// height and each line fits its width, condensed before it is made smaller. The font unchanged when
// no such size exists, as for a face that does not scale.
QFont FitFont(QFont font, const QStringList& lines, QSize room);
