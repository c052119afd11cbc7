/*
 * Paints a pill-shaped chip holding an accent icon and a line of text. Its fixed size comes from
 * the text width, and the text also serves as the accessible name.
 */
#include "UI/Onboarding/FactChip.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kIconSize = 13;

QFont factFont()
{
    return Typography::font(Typography::Style::callout);
}

} // namespace

FactChip::FactChip(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize FactChip::sizeHint() const
{
    const QFontMetrics metrics(factFont());
    // Width is 12 padding + 13 icon + 6 gap + text + 12 padding, so a text 100 px wide gives 143.
    // Height is the taller of the font line and the icon, plus 14.
    return {12 + kIconSize + 6 + metrics.horizontalAdvance(m_text) + 12, std::max(metrics.height(), kIconSize) + 14};
}

void FactChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel so the 1 px border lands on whole pixels and is not
    // clipped at the edges.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height rounds both short ends into semicircles.
    const qreal radius = area.height() / 2;
    painter.setBrush(Palette::color(Palette::Role::surface));
    painter.setPen(QPen(Palette::color(Palette::Role::hairline), 1));
    painter.drawRoundedRect(area, radius, radius);
    const QPixmap icon = Icons::pixmap(m_symbol, Palette::color(Palette::Role::accent), kIconSize, devicePixelRatioF());
    // The icon is centred vertically; dividing by 2.0 keeps the half pixel when the height is odd.
    painter.drawPixmap(QPointF(12, (height() - kIconSize) / 2.0), icon);
    painter.setFont(factFont());
    painter.setPen(Palette::color(Palette::Role::ink));
    // The text box starts right of the icon at the same offset sizeHint uses, and the text is
    // centred vertically.
    painter.drawText(QRectF(12 + kIconSize + 6, 0, width() - (12 + kIconSize + 6), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
