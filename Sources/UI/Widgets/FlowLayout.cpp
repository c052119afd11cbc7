/*
 * Owns its items and places the non-empty ones at their size hints through FlowPlacement. sizeHint
 * uses one unbounded row, heightForWidth a given width with its answer cached, and setGeometry the
 * width of the rectangle it is given. invalidate drops the cache, so the height is worked out
 * again after the items or their hints change.
 */
#include "UI/Widgets/FlowLayout.h"

#include "UI/Widgets/FlowPlacement.h"

#include <QWidget>

#include <cmath>

namespace {

QList<QSizeF> idealSizes(const QList<QLayoutItem *> &items)
{
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QLayoutItem *item : items)
        sizes << QSizeF(item->sizeHint());
    return sizes;
}

} // namespace

FlowLayout::FlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items: it deletes every one it still holds.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives nullptr outside the range, which ends QLayout's walks over the items.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QLayoutItem *> FlowLayout::visibleItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown << item;
    return shown;
}

int FlowLayout::heightForWidth(int width) const
{
    // The same width as the last one asked returns the cached height.
    if (width == m_cachedWidth)
        return m_cachedHeight;
    const QMargins margins = contentsMargins();
    const auto placed = FlowPlacement::place(idealSizes(visibleItems()),
                                             qreal(width - margins.left() - margins.right()), m_spacing, m_lineSpacing);
    m_cachedWidth = width;
    m_cachedHeight = int(std::ceil(placed.size.height())) + margins.top() + margins.bottom();
    return m_cachedHeight;
}

void FlowLayout::invalidate()
{
    // No width asked equals -1, so the next heightForWidth computes afresh.
    m_cachedWidth = -1;
    QLayout::invalidate();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const auto placed = FlowPlacement::place(idealSizes(visibleItems()), std::nullopt, m_spacing, m_lineSpacing);
    return QSize(int(std::ceil(placed.size.width())), int(std::ceil(placed.size.height())))
           + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: a row narrower than its widest item lets that item overflow.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = visibleItems();
    const auto placed = FlowPlacement::place(idealSizes(items), qreal(inner.width()), m_spacing, m_lineSpacing);
    for (int i = 0; i < items.size(); ++i) {
        const QPointF origin = placed.origins[i] + QPointF(inner.topLeft());
        // Each item keeps its own size hint rather than stretching to its row, at its origin
        // rounded to whole pixels.
        items[i]->setGeometry(QRect(origin.toPoint(), items[i]->sizeHint()));
    }
}
