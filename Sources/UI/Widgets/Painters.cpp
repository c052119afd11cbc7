/*
 * Free helpers that draw the palette views' shared shapes in palette colours. The card and capsule
 * helpers save and restore the painter around their pen, brush and antialiasing changes, so the
 * caller's painter state is kept. The hairline helpers only fill a rectangle, with a height chosen
 * from the painter's device.
 */
#include "UI/Widgets/Painters.h"

#include "UI/Theme/Palette.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

namespace {

// 0.5 high, but never thinner than one device pixel (on a plain screen it would vanish).
qreal hairlineHeight(const QPainter &painter)
{
    // With no device, the ratio counts as 1. Ratio 1 gives max(0.5, 1.0) = 1; ratio 2 gives 0.5;
    // ratio 3 also gives 0.5, because 1/3 is less.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(0.5, 1.0 / ratio);
}

} // namespace

void Painters::hairlineTop(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), hairlineHeight(painter)),
                     Palette::color(Palette::Role::hairline));
}

void Painters::hairlineBottom(QPainter &painter, const QRectF &rect)
{
    const qreal height = hairlineHeight(painter);
    // A widget's rect() ends one pixel before its height.
    const qreal bottom = rect.top() + rect.height();
    // For a rect at 0,0 that is 40 high, at ratio 1 the line fills y 39 to 40, the last pixel row
    // of the widget.
    painter.fillRect(QRectF(rect.left(), bottom - height, rect.width(), height),
                     Palette::color(Palette::Role::hairline));
}

void Painters::capsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Half the height gives fully round ends: a rect wider than it is high becomes a pill, and a
    // square becomes a circle.
    const qreal radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}
