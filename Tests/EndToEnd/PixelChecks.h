#pragma once

// What the end-to-end walks look for in their pictures.

#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <utility>

namespace PixelChecks {

inline bool isColour(QRgb pixel, QRgb colour)
{
    return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF);
}

// The bounding box of the pixels of one colour inside `area`.
inline QRect colourBoxIn(const QImage &image, QRgb colour, const QRect &area)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isColour(image.pixel(x, y), colour))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The same in the toolbar's band (the top 80 pixels).
inline QRect colourBox(const QImage &image, QRgb colour)
{
    return colourBoxIn(image, colour, QRect(0, 0, image.width(), std::min(80, image.height())));
}

// How many pixels in `area` pass `test`.
template <typename Test>
int pixelsWhere(const QImage &image, const QRect &area, Test test)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Bands of rows in `area` holding at least `count` pixels of the colour, apart by a row without:
// one per line of text drawn in it, as the first and last row of each.
inline QList<std::pair<int, int>> bandsOf(const QImage &image, QRgb colour, const QRect &area, int count)
{
    QList<std::pair<int, int>> bands;
    bool inside = false;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const int found = pixelsWhere(image, QRect(within.left(), y, within.width(), 1),
                                      [colour](QRgb p) { return isColour(p, colour); });
        if (found >= count && !inside)
            bands.append({y, y});
        if (found >= count)
            bands.last().second = y;
        inside = found >= count;
    }
    return bands;
}

} // namespace PixelChecks
