/*
 * One screen-reader item per row of a LineListView. It reads the row's name, tags, box, selection
 * and focus from the view each time it is asked. It hands out one accessible object per pressable
 * control of the row, created on first request and registered with QAccessible under a key built
 * from the control. sync compares those objects with the row's controls now, announces checked
 * changes and controls that went away, and announces a name that differs from the one kept since
 * construction or the last sync.
 */
#include "UI/History/LineRowAccessible.h"

#include "UI/History/LineControlAccessible.h"
#include "UI/History/LineListView.h"

#include <QWidget>
#include <QWindow>

// The line id is null for the hint row; the name is kept so sync can tell when what the row reads
// as changes.
LineRowAccessible::LineRowAccessible(LineListView *view, int row) : m_view(view), m_row(row)
{
    const std::optional<Segment> segment = view->segmentAt(row);
    m_line = segment ? segment->id : QUuid();
    m_name = view->rowText(row);
}

LineRowAccessible::~LineRowAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_controls))
        QAccessible::deleteAccessibleInterface(id);
}

bool LineRowAccessible::isValid() const
{
    // Only the upper bound is checked: the item stays valid while the view still has more rows
    // than its index.
    return m_view && m_row < m_view->rowCount();
}

QWindow *LineRowAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *LineRowAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

quint64 LineRowAccessible::key(LineRowPainter::Hit hit)
{
    // The target fills the high 32 bits and the word the low 32, so target 2 with word 5 gives
    // 0x0000000200000005.
    return (quint64(hit.target) << 32) | quint32(hit.word);
}

LineControlAccessible *LineRowAccessible::control(LineRowPainter::Hit hit) const
{
    // A control the row no longer offers gets no interface.
    if (!m_view || !m_view->controls(m_row).contains(hit))
        return nullptr;
    // Reuses the interface already registered for this control, so a screen reader meets the same
    // object each time.
    if (const auto found = m_controls.constFind(key(hit)); found != m_controls.cend())
        return static_cast<LineControlAccessible *>(QAccessible::accessibleInterface(*found));
    // Registration gives the interface an id; the id is what the destructor and sync delete it by.
    auto *iface = new LineControlAccessible(this, hit);
    m_controls.insert(key(hit), QAccessible::registerAccessibleInterface(iface));
    return iface;
}

int LineRowAccessible::childCount() const
{
    return m_view ? int(m_view->controls(m_row).size()) : 0;
}

QAccessibleInterface *LineRowAccessible::child(int index) const
{
    if (!m_view)
        return nullptr;
    const QList<LineRowPainter::Hit> hits = m_view->controls(m_row);
    // An index outside the row's current controls gives null.
    return index >= 0 && index < hits.size() ? control(hits.at(index)) : nullptr;
}

int LineRowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *found = dynamic_cast<const LineControlAccessible *>(child);
    // Only a control interface made by this row counts as its child.
    if (!found || !m_view || found->parent() != this)
        return -1;
    return int(m_view->controls(m_row).indexOf(found->hit()));
}

QAccessibleInterface *LineRowAccessible::childAt(int x, int y) const
{
    if (!m_view)
        return nullptr;
    // Screen readers ask in global coordinates, while control boxes are in viewport coordinates.
    const QPoint at = m_view->viewport()->mapFromGlobal(QPoint(x, y));
    for (const LineRowPainter::Hit &hit : m_view->controls(m_row)) {
        if (m_view->controlBox(m_row, hit).contains(at))
            return control(hit);
    }
    return nullptr;
}

QString LineRowAccessible::text(QAccessible::Text t) const
{
    if (!m_view)
        return {};
    if (t == QAccessible::Name)
        return m_view->rowText(m_row);
    if (t == QAccessible::Description) {
        const std::optional<Segment> segment = m_view->segmentAt(m_row);
        // The hint row has no segment, so it has no description.
        return segment ? LineRowPainter::tags(*segment).join(QStringLiteral(" · ")) : QString();
    }
    return {};
}

QRect LineRowAccessible::rect() const
{
    if (!m_view)
        return {};
    const QRect box = m_view->rowBox(m_row);
    // Only the position is mapped to global coordinates; the size stays as it is.
    return QRect(m_view->viewport()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::Role LineRowAccessible::role() const
{
    return QAccessible::ListItem;
}

QAccessible::State LineRowAccessible::state() const
{
    QAccessible::State state;
    if (!m_view)
        return state;
    state.focusable = true;
    state.selectable = true;
    state.selected = m_view->isSelected(m_row);
    // The row itself has focus only when no control of it is current; otherwise that control has
    // it.
    state.focused = m_view->hasFocus() && m_view->currentRow() == m_row && !m_view->currentControl();
    return state;
}

void LineRowAccessible::sync()
{
    if (!m_view)
        return;
    const QList<LineRowPainter::Hit> hits = m_view->controls(m_row);
    // keys() returns a list, so entries can be removed from m_controls inside the loop.
    for (const quint64 hit : m_controls.keys()) {
        const QAccessible::Id id = m_controls.value(hit);
        auto *iface = static_cast<LineControlAccessible *>(QAccessible::accessibleInterface(id));
        if (iface && hits.contains(iface->hit())) {
            if (iface->checkedChanged()) {
                // Collected or not: the word's state and help follow the book.
                QAccessible::State changed;
                changed.checked = true;
                QAccessibleStateChangeEvent event(iface, changed);
                QAccessible::updateAccessibility(&event);
            }
            continue;
        }
        // The interface may already be gone; the event goes out only if it still exists, but the
        // entry is dropped either way.
        if (iface) {
            QAccessibleEvent event(iface, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
        m_controls.remove(hit);
        QAccessible::deleteAccessibleInterface(id);
    }
    // A reveal or a change of text can change what the row reads as, so the new name is announced
    // once.
    const QString name = m_view->rowText(m_row);
    if (name != m_name) {
        m_name = name;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
