/*
 * Paints a fixed 30 × 30 tile: a rounded `accentSoft` fill, then the symbol's pixmap tinted
 * `accent` and centred on it.
 */
#include "UI/Onboarding/IconTile.h"

#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"

#include <QPainter>

IconTile::IconTile(const QString &symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol)
{
    setFixedSize(30, 30);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::color(Palette::Role::accentSoft));
    painter.drawRoundedRect(rect(), 8, 8);
    constexpr int size = 17;
    const QPixmap icon = Icons::pixmap(m_symbol, Palette::color(Palette::Role::accent), size, devicePixelRatioF());
    // Centring uses floating division, so the 17 px icon on the 30 × 30 tile starts at (6.5, 6.5)
    // rather than being rounded to a whole pixel.
    painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0), icon);
}
