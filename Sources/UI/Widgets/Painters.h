#pragma once

#include <QRectF>

class QColor;
class QPainter;

// The shared shapes of the palette views, drawn in the current appearance.
namespace Painters {

// A card on the canvas: `surface` in a rounded rectangle, stroked inside with `hairline` at 0.5.
void card(QPainter &painter, const QRectF &rect, qreal radius = 10);
// A `hairline` line 0.5 high along the top or bottom edge of `rect`.
void hairlineTop(QPainter &painter, const QRectF &rect);
void hairlineBottom(QPainter &painter, const QRectF &rect);
// A capsule (radius half the height) filled with `color`.
void capsule(QPainter &painter, const QRectF &rect, const QColor &color);

} // namespace Painters
