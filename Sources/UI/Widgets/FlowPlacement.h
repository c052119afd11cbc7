#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

// Where a flow of items goes: left to right in rows, an item moving to the next row when it would
// cross the right edge and is not the first of its row (so a very wide item sits alone in its row
// and overflows). Items keep their own size, top-aligned in their row. Pure.
namespace FlowPlacement {

struct Result {
    QList<QPointF> origins; // top-left corner of each item, from (0, 0)
    QSizeF size;            // what the flow asks for
};

// `width` absent (or infinite): one row, and the size's width is the sum of the widths plus one
// `spacing` per item, the trailing one included. Otherwise the size's width is `width` itself.
Result place(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing, qreal lineSpacing);

} // namespace FlowPlacement
