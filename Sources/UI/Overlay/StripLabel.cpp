#include "UI/Overlay/StripLabel.h"

#include "UI/Overlay/OverlayContent.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StripLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetFits();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void StripLabel::setLook(const QFont &font, const QColor &colour, int maxLines, qreal minimumScale)
{
    if (font == m_font && colour == m_colour && std::max(1, maxLines) == m_maxLines && minimumScale == m_minimumScale)
        return;
    m_font = font;
    m_colour = colour;
    m_maxLines = std::max(1, maxLines);
    m_minimumScale = minimumScale;
    forgetFits();
    updateGeometry();
    update();
}

void StripLabel::forgetFits()
{
    m_fits.clear();
    m_naturalWidth = -1;
}

StripLabel::Fit StripLabel::fit(int width) const
{
    if (const auto found = m_fits.constFind(width); found != m_fits.cend())
        return *found;
    Fit fitted = fitAnew(width);
    m_fits.insert(width, fitted);
    return fitted;
}

StripLabel::Fit StripLabel::fitAnew(int width) const
{
    const qreal base = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    const qreal available = std::max(1, width);
    QFont font = m_font;
    // Shrinks in steps of 5 % until the text fits.
    for (int step = 0; 1.0 - 0.05 * step >= m_minimumScale - 1e-9; ++step) {
        const qreal scale = 1.0 - 0.05 * step;
        font.setPixelSize(std::max(1, int(std::lround(base * scale))));
        const QStringList lines = wrap(m_text, font, available, m_maxLines);
        if (lines.size() <= m_maxLines)
            return {font, lines};
        if (scale - 0.05 < m_minimumScale - 1e-9)
            break;
    }
    font.setPixelSize(std::max(1, int(std::lround(base * m_minimumScale))));
    QStringList lines = wrap(m_text, font, available, m_maxLines);
    if (lines.size() > m_maxLines) {
        const QString rest = lines.mid(m_maxLines - 1).join(QString()).simplified();
        lines = lines.mid(0, m_maxLines - 1);
        lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, available);
    }
    return {font, lines};
}

int StripLabel::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    const Fit f = fit(width);
    return OverlayContent::lineHeight(f.font.pixelSize()) * int(f.lines.size());
}

QSize StripLabel::sizeHint() const
{
    if (m_naturalWidth < 0)
        m_naturalWidth = int(QFontMetricsF(m_font).horizontalAdvance(m_text)) + 1;
    return {m_naturalWidth, heightForWidth(width() > 0 ? width() : 600)};
}

QSize StripLabel::minimumSizeHint() const
{
    return {1, heightForWidth(width() > 0 ? width() : 600)};
}

void StripLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Fit f = fit(width());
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
