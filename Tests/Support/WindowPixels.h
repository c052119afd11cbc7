#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

// What a person looks for in a picture of a window: a filled capsule in the accent colour, the
// card on the canvas, the ink of text. Colours are the light appearance's.
namespace WindowPixels {

inline const QRgb accent = qRgb(0xE9, 0x8E, 0x5A);
inline const QRgb accentSoft = qRgb(0xFB, 0xE8, 0xD8);
inline const QRgb surface = qRgb(0xFF, 0xFD, 0xF8);
// The left edge of a conversation's lines, where each line's replay symbol sits.
inline const int columnLeft = 28;

inline bool same(QRgb pixel, QRgb colour)
{
    return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF);
}

// Close to `colour` also where the edges of a symbol are smoothed into the background.
inline bool near(QRgb pixel, QRgb colour)
{
    return std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40
           && std::abs(qBlue(pixel) - qBlue(colour)) < 40;
}

inline bool dark(QRgb pixel)
{
    return qGray(pixel) < 110;
}

inline QRect boxWhere(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// How many pixels in `area` pass `test`.
inline int pixelsWhere(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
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
                                      [colour](QRgb p) { return same(p, colour); });
        if (found >= count && !inside)
            bands.append({y, y});
        if (found >= count)
            bands.last().second = y;
        inside = found >= count;
    }
    return bands;
}

// The bounding box of the pixels of exactly one colour inside `area`.
inline QRect colourBox(const QImage &image, QRgb colour, const QRect &area)
{
    return boxWhere(image, area, [colour](QRgb p) { return same(p, colour); });
}

// The same in the toolbar's band (the top 80 pixels).
inline QRect toolbarBox(const QImage &image, QRgb colour)
{
    return colourBox(image, colour, QRect(0, 0, image.width(), 80));
}

// The bounding box of the rows' runs of at least `run` pixels of exactly one colour inside `area`:
// a filled shape, where text of the same colour makes only short runs.
inline QRect filledBox(const QImage &image, QRgb colour, const QRect &area, int run = 20)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int length = 0;
        for (int x = inside.left(); x <= inside.right() + 1; ++x) {
            if (x <= inside.right() && same(image.pixel(x, y), colour)) {
                ++length;
            } else {
                if (length >= run)
                    box |= QRect(x - length, y, length, 1);
                length = 0;
            }
        }
    }
    return box;
}

// The box of the pixels in `area` that differ from the colour at `background`.
inline QRect inkBox(const QImage &image, const QRect &area, QPoint background)
{
    const QRgb paper = image.pixel(background);
    return boxWhere(image, area, [paper](QRgb p) { return p != paper; });
}

// The first row at or below `from` where at least `count` pixels have the colour, or -1.
inline int firstRowWith(const QImage &image, QRgb colour, int from, int count)
{
    for (int y = std::max(0, from); y < image.height(); ++y) {
        int found = 0;
        for (int x = 0; x < image.width(); ++x)
            found += same(image.pixel(x, y), colour);
        if (found >= count)
            return y;
    }
    return -1;
}

inline int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// A conversation's replay symbols below `from`, top to bottom: runs of accent rows at the
// column's left edge as tall as the 13-pixel symbol (the playback bar's larger button is left out).
inline QList<QRect> replaySymbols(const QImage &image, int from)
{
    const QRect band(columnLeft - 4, from, 24, image.height() - from);
    QList<QRect> symbols;
    QRect run;
    int gap = 0;
    for (int y = band.top(); y <= band.bottom() + 4; ++y) {
        const QRect row = y <= band.bottom() ? boxWhere(image, QRect(band.left(), y, band.width(), 1),
                                                        [](QRgb p) { return near(p, accent); })
                                             : QRect();
        if (!row.isEmpty()) {
            run |= row;
            gap = 0;
        } else if (!run.isEmpty() && ++gap > 3) {
            if (run.height() >= 8 && run.height() <= 18)
                symbols << run;
            run = QRect();
        }
    }
    return symbols;
}

// Lines of English ("muted") with a line of Chinese ("ink") right under them, between the
// toolbar and the status bar of a snapshot of the main window.
inline int rowsWithChinese(const QImage &window)
{
    const QRect list(0, 75, window.width() - 16, window.height() - 125);
    const auto english = bandsOf(window, qRgb(0x9C, 0x90, 0x83), list, 3);
    const auto chinese = bandsOf(window, qRgb(0x3F, 0x38, 0x2F), list, 3);
    return int(std::count_if(chinese.begin(), chinese.end(), [&english](const std::pair<int, int> &line) {
        return std::any_of(english.begin(), english.end(), [&line](const std::pair<int, int> &above) {
            return above.second < line.first && line.first - above.second < 30;
        });
    }));
}

} // namespace WindowPixels
