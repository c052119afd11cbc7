/*
 * Gives a LineListView an accessible list whose children are only the rows now in view. Each row
 * is a LineRowAccessible registered with QAccessible and cached by row number in m_rows. row
 * creates these on demand, or reuses one, and replaces an interface whose row now holds a
 * different line. sync runs on each rowsChanged: it drops cached rows that left view or changed
 * line, and announces newly shown rows when a screen reader is active. The destructor deletes all
 * registered rows.
 */
#include "UI/History/LineListAccessible.h"

#include "UI/History/LineControlAccessible.h"
#include "UI/History/LineListView.h"
#include "UI/History/LineRowAccessible.h"
#include "UI/Widgets/AccessibleFactory.h"

namespace {

void announce(QAccessibleInterface *iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

LineListAccessible::LineListAccessible(LineListView *view) : QAccessibleWidget(view, QAccessible::List)
{
    // The view is the connection context, so these slots are disconnected when the view goes away.
    QObject::connect(view, &LineListView::rowsChanged, view, [this] { sync(); });
    QObject::connect(view, &LineListView::currentChanged, view, [this] {
        if (QAccessibleInterface *focus = focusChild())
            announce(focus, QAccessible::Focus);
    });
}

LineListAccessible::~LineListAccessible()
{
    // Rows are held only by their registered ids, so each is deleted through QAccessible.
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

void LineListAccessible::install()
{
    AccessibleFactory<LineListAccessible, LineListView>::install();
}

LineListView *LineListAccessible::view() const
{
    return static_cast<LineListView *>(widget());
}

int LineListAccessible::childCount() const
{
    const auto [first, last] = view()->rowsInView();
    // rowsInView gives {0, -1} for a hidden view, which max turns into zero children.
    return std::max(0, last - first + 1);
}

LineRowAccessible *LineListAccessible::row(int row) const
{
    const auto [first, last] = view()->rowsInView();
    if (row < first || row > last)
        return nullptr;
    // A cached row is reused only while it still shows the same line. The hint row has no segment
    // and compares against a null QUuid.
    if (const auto found = m_rows.constFind(row); found != m_rows.cend()) {
        auto *iface = static_cast<LineRowAccessible *>(QAccessible::accessibleInterface(*found));
        const std::optional<Segment> segment = view()->segmentAt(row);
        if (iface && iface->line() == (segment ? segment->id : QUuid()))
            return iface;
        QAccessible::deleteAccessibleInterface(*found);
        m_rows.remove(row);
    }
    auto *iface = new LineRowAccessible(view(), row);
    // QAccessible takes the registered interface; m_rows keeps only its id.
    m_rows.insert(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

QAccessibleInterface *LineListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Child indices count from the first row in view: with rows 12 to 20 showing, child 0 is row
    // 12 and child 8 is row 20.
    return row(view()->rowsInView().first + index);
}

int LineListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *found = dynamic_cast<const LineRowAccessible *>(child);
    // Rejects rows of another list, and stale interfaces that are no longer the cached one for
    // their row.
    if (!found || found->view() != view() || row(found->row()) != found)
        return -1;
    return found->row() - view()->rowsInView().first;
}

QAccessibleInterface *LineListAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates, while row boxes are in viewport coordinates.
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto [first, last] = view()->rowsInView();
    for (int index = first; index <= last; ++index) {
        if (view()->rowBox(index).contains(at))
            return row(index);
    }
    return nullptr;
}

QAccessibleInterface *LineListAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    LineRowAccessible *current = row(view()->currentRow());
    if (!current)
        return nullptr;
    // When the keyboard has picked a control in the row, that control has the focus; otherwise the
    // row does.
    if (const std::optional<LineRowPainter::Hit> control = view()->currentControl())
        if (QAccessibleInterface *focused = current->control(*control))
            return focused;
    return current;
}

void LineListAccessible::drop(int row)
{
    const QAccessible::Id id = m_rows.take(row);
    // The destroyed event goes out while the interface still exists; only then is it deleted.
    if (QAccessibleInterface *gone = QAccessible::accessibleInterface(id))
        announce(gone, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(id);
}

void LineListAccessible::sync()
{
    const auto [first, last] = view()->rowsInView();
    // keys() returns a copy, so drop can remove entries during the loop.
    for (const int index : m_rows.keys()) {
        auto *iface = static_cast<LineRowAccessible *>(QAccessible::accessibleInterface(m_rows.value(index)));
        const std::optional<Segment> segment =
            index >= first && index <= last ? view()->segmentAt(index) : std::nullopt;
        // An in-view row without a segment is the hint row. It is kept while its interface shows
        // no line; a row out of view always gets dropped.
        const bool hint = index >= first && index <= last && !segment;
        if (!iface || (!hint && !segment) || iface->line() != (segment ? segment->id : QUuid()))
            drop(index);
        else
            iface->sync();
    }
    // A screen reader hears of the rows that came into view; without one none is made.
    if (!QAccessible::isActive())
        return;
    // row() builds each missing interface before its ObjectCreated event is sent.
    for (int index = first; index <= last; ++index) {
        if (!m_rows.contains(index))
            announce(row(index), QAccessible::ObjectCreated);
    }
}
