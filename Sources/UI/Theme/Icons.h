#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The views' symbols, drawn from the Tabler set in one colour at one size. Tinted at paint time
// and cached by (symbol, colour, size, device pixel ratio).
namespace Icons {

// `size` is in logical pixels; an unknown symbol or a missing file gives a null pixmap.
QPixmap pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio = 1.0);
// Whether the symbol's file is compiled in.
bool available(const QString &symbol);
// The cached pixmaps (for tests).
int cacheSize();

} // namespace Icons
