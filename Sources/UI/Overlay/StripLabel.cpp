/*
 * Lays out and paints one strip text, with no layout of its own. fit turns a box size into a font
 * and a list of lines. It works them out through fitAnew once per box, until setText or setLook
 * clears the cache. wrap serves both fitAnew and leastWholeHeight. The strip's height queries and
 * paintEvent all step lines by OverlayContent::lineHeight, so the heights the strip places match
 * the lines that are drawn.
 */
#include "UI/Overlay/StripLabel.h"

#include "UI/Overlay/OverlayContent.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// The text broken into lines at `width`, at most `limit + 1` of them (one more
// tells it overflows).
QStringList wrap(const QString &text, const QFont &font, qreal width, int limit)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once limit lines are taken, the next entry holds all the remaining text, not one line's
        // worth, so fitAnew can elide the whole rest.
        if (lines.size() == limit) {
            lines << text.mid(line.textStart());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

StripLabel::StripLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StripLabel::setText(const QString &text)
{
    // The strip sets every text on each refresh; an unchanged text keeps its cache and causes no
    // repaint.
    if (text == m_text)
        return;
    m_text = text;
    forgetFits();
    setAccessibleName(text);
    update();
}

void StripLabel::setLook(const QFont &font, const QColor &colour, int maxLines, qreal minimumScale)
{
    m_font = font;
    m_colour = colour;
    // Clamped so a label always has room for at least one line.
    m_maxLines = std::max(1, maxLines);
    m_minimumScale = minimumScale;
    forgetFits();
    update();
}

void StripLabel::forgetFits()
{
    m_fits.clear();
}

StripLabel::Fit StripLabel::fit(QSize box) const
{
    // The width goes in the high 32 bits and the height in the low 32, so each box size gets its
    // own key.
    const quint64 key = (quint64(quint32(box.width())) << 32) | quint32(box.height());
    if (const auto found = m_fits.constFind(key); found != m_fits.cend())
        return *found;
    Fit fitted = fitAnew(box);
    m_fits.insert(key, fitted);
    return fitted;
}

StripLabel::Fit StripLabel::fitAnew(QSize box) const
{
    // Falls back to the point size when the font has no pixel size; from here on the size is
    // always set in pixels.
    const qreal base = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    const qreal available = std::max(1, box.width());
    // As many lines as the height holds at this size, at most `m_maxLines`.
    const auto room = [&box, this](int pixels) {
        // If lineHeight gave 30, a box 98 high would hold 3 lines before the maxLines cap.
        return std::min(m_maxLines, box.height() / OverlayContent::lineHeight(pixels));
    };
    QFont font = m_font;
    // Shrinks in steps of 5 % until the text fits.
    for (int step = 0; 1.0 - 0.05 * step >= m_minimumScale - 1e-9; ++step) {
        const qreal scale = 1.0 - 0.05 * step;
        font.setPixelSize(std::max(1, int(std::lround(base * scale))));
        const int lines = room(font.pixelSize());
        const QStringList wrapped = wrap(m_text, font, available, std::max(1, lines));
        // When lines is 0, not even one line fits in the height, so this size fails whatever the
        // wrap gives.
        if (lines >= 1 && wrapped.size() <= lines)
            return {font, wrapped};
        if (scale - 0.05 < m_minimumScale - 1e-9)
            break;
    }
    // Nothing fitted. At the smallest size the first limit − 1 lines are kept, and the rest is
    // joined, its whitespace simplified, and elided into one last line.
    font = smallestFont();
    const int limit = std::max(1, room(font.pixelSize()));
    QStringList lines = wrap(m_text, font, available, limit);
    if (lines.size() > limit) {
        const QString rest = lines.mid(limit - 1).join(QString()).simplified();
        lines = lines.mid(0, limit - 1);
        lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, available);
    }
    return {font, lines};
}

int StripLabel::wantedHeight(int width) const
{
    // An unbounded height leaves maxLines as the only cap on room.
    return heightIn(QSize(width, std::numeric_limits<int>::max()));
}

int StripLabel::heightIn(QSize box) const
{
    if (m_text.isEmpty())
        return 0;
    const Fit f = fit(box);
    return OverlayContent::lineHeight(f.font.pixelSize()) * int(f.lines.size());
}

QFont StripLabel::smallestFont() const
{
    const qreal base = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    QFont font = m_font;
    font.setPixelSize(std::max(1, int(std::lround(base * m_minimumScale))));
    return font;
}

int StripLabel::leastHeight() const
{
    return OverlayContent::lineHeight(smallestFont().pixelSize());
}

int StripLabel::leastWholeHeight(int width) const
{
    if (m_text.isEmpty())
        return 0;
    // The count includes wrap's extra overflow entry; the min below caps it at maxLines.
    const qsizetype lines = wrap(m_text, smallestFont(), std::max(1, width), m_maxLines).size();
    return leastHeight() * int(std::min<qsizetype>(lines, m_maxLines));
}

void StripLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Fit f = fit(size());
    painter.setFont(f.font);
    painter.setPen(m_colour);
    // The baseline one em below the line's top leaves the ideographs centred in
    // the line and room for Latin descenders below.
    const int step = OverlayContent::lineHeight(f.font.pixelSize());
    qreal y = f.font.pixelSize();
    for (const QString &line : f.lines) {
        painter.drawText(QPointF(0, y), line);
        y += step;
    }
}
