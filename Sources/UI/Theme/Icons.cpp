/*
 * Renders a symbol's SVG from the compiled-in resources into a pixmap of one colour, size and
 * device pixel ratio, and caches each result. `pixmap` checks the cache first. It then uses
 * `available` to confirm that the symbol maps to an existing resource file. Finally it draws the
 * SVG at physical size and recolours it. The cache is a function-local static shared by every
 * caller; nothing in this file removes entries, and `cacheSize` reports how many there are.
 */
#include "UI/Theme/Icons.h"

#include "UI/Theme/IconTable.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

QString resourcePath(const QString &file)
{
    // For example, "filled/microphone" becomes ":/tabler/filled/microphone.svg".
    return QStringLiteral(":/tabler/") + file + QStringLiteral(".svg");
}

QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> pixmaps;
    return pixmaps;
}

} // namespace

bool Icons::available(const QString &symbol)
{
    const QString file = IconTable::fileFor(symbol);
    // An unknown symbol yields an empty file name and returns false before the resources are
    // consulted.
    return !file.isEmpty() && QFile::exists(resourcePath(file));
}

QPixmap Icons::pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    // The colour is written with its alpha, so colours that differ only in transparency get
    // separate entries.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(symbol, color.name(QColor::HexArgb)).arg(size).arg(devicePixelRatio);
    auto found = cache().constFind(key);
    if (found != cache().constEnd())
        return *found;
    // Failures are not cached, so each such call checks again.
    if (size <= 0 || !available(symbol))
        return {};
    QSvgRenderer renderer(resourcePath(IconTable::fileFor(symbol)));
    // Rounded up: size 13 at ratio 1.5 gives 19.5, so 20 pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The set draws in "currentColor" (black here): keep its coverage, take our colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // The pixmap then paints at about `size` logical pixels; for example, 20 / 1.5 is about 13.3.
    result.setDevicePixelRatio(devicePixelRatio);
    cache().insert(key, result);
    return result;
}

int Icons::cacheSize()
{
    return cache().size();
}
