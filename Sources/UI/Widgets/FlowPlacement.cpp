/*
 * Moves a pen along rows, keeping the x of the next item and the height of the tallest item in the
 * current row.
 */
#include "UI/Widgets/FlowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

FlowPlacement::Result FlowPlacement::place(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing,
                                           qreal lineSpacing)
{
    const bool bounded = width && std::isfinite(*width);
    const qreal maxWidth = bounded ? *width : std::numeric_limits<qreal>::infinity();
    Result result;
    result.origins.reserve(sizes.size());
    qreal x = 0, y = 0, rowHeight = 0;
    for (const QSizeF &size : sizes) {
        // Sizes 60×20 and 50×20 at width 100, spacing 10 and lineSpacing 4: the second would end
        // at 120, so it moves to (0, 24).
        if (x > 0 && x + size.width() > maxWidth) {
            y += lineSpacing + rowHeight;
            x = 0;
            rowHeight = 0;
        }
        result.origins << QPointF(x, y);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    result.size = QSizeF(bounded ? maxWidth : x, y + rowHeight);
    return result;
}
