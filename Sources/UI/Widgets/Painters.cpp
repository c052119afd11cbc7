#include "UI/Widgets/Painters.h"

#include "UI/Theme/Palette.h"

#include <QPainter>
#include <QPainterPath>

void Painters::card(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::color(Palette::Role::surface));
    painter.drawRoundedRect(rect, radius, radius);
    // Stroked inside: the 0.5 line lies within the card's edge.
    const QRectF inner = rect.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::color(Palette::Role::hairline), 0.5));
    painter.drawRoundedRect(inner, radius - 0.25, radius - 0.25);
    painter.restore();
}

void Painters::hairlineTop(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), Palette::color(Palette::Role::hairline));
}

void Painters::hairlineBottom(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5), Palette::color(Palette::Role::hairline));
}

void Painters::capsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}
