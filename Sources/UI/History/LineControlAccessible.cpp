/*
 * Exposes one control painted in a list row to a screen reader, as a leaf interface under its
 * LineRowAccessible. Each query goes back through the row to the LineListView for the current
 * segment, box and focus. The object itself keeps only the row pointer, the hit and the collected
 * state last seen. checkedChanged compares that cached state with the vocabulary book, and
 * doAction presses through the view, which rechecks that the control is still offered.
 */
#include "UI/History/LineControlAccessible.h"

#include "UI/History/LineListView.h"
#include "UI/History/LineRowAccessible.h"

#include <QWidget>

using Target = LineRowPainter::Target;

LineControlAccessible::LineControlAccessible(const LineRowAccessible *row, LineRowPainter::Hit hit)
    : m_row(row), m_hit(hit)
{
    // Seeds the cached state, so the first checkedChanged reports only a real change.
    m_checked = collected();
}

bool LineControlAccessible::collected() const
{
    const LineListView *view = m_row->view();
    const std::optional<Segment> segment = view ? view->segmentAt(m_row->row()) : std::nullopt;
    // Only a word can be collected. A missing view, a row without a segment or any other target
    // reads as not collected.
    return m_hit.target == Target::word && segment && view->rowPainter().collected(*segment, m_hit.word);
}

bool LineControlAccessible::checkedChanged()
{
    const bool checked = collected();
    const bool changed = checked != m_checked;
    m_checked = checked;
    return changed;
}

bool LineControlAccessible::isValid() const
{
    // Valid only while the row still offers this exact hit, so a relayout or an action that drops
    // the control invalidates the interface.
    return m_row->isValid() && m_row->view()->controls(m_row->row()).contains(m_hit);
}

QWindow *LineControlAccessible::window() const
{
    return m_row->window();
}

QAccessibleInterface *LineControlAccessible::parent() const
{
    // Qt's parent() returns a non-const interface, while the row is held as const here.
    return const_cast<LineRowAccessible *>(m_row);
}

QString LineControlAccessible::text(QAccessible::Text t) const
{
    const LineListView *view = m_row->view();
    if (!view)
        return {};
    if (t == QAccessible::Name)
        return view->controlName(m_row->row(), m_hit);
    // A word is named by itself; what a press does with it is its help.
    if (t == QAccessible::Description && m_hit.target == Target::word) {
        const std::optional<Segment> segment = view->segmentAt(m_row->row());
        return segment ? view->rowPainter().help(*segment, m_hit) : QString();
    }
    return {};
}

QRect LineControlAccessible::rect() const
{
    const LineListView *view = m_row->view();
    if (!view)
        return {};
    const QRect box = view->controlBox(m_row->row(), m_hit);
    // controlBox is in viewport coordinates, and screen readers expect screen coordinates.
    return QRect(view->viewport()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::Role LineControlAccessible::role() const
{
    // The revealed translation is text; a click on it hides it again.
    return m_hit.target == Target::translation ? QAccessible::StaticText : QAccessible::Button;
}

QAccessible::State LineControlAccessible::state() const
{
    QAccessible::State state;
    const LineListView *view = m_row->view();
    if (!view)
        return state;
    // Counts as focused only when the list has focus and both its current row and its current
    // control are this one.
    state.focusable = true;
    state.focused = view->hasFocus() && view->currentRow() == m_row->row() && view->currentControl() == m_hit;
    state.checkable = m_hit.target == Target::word;
    state.checked = collected();
    return state;
}

void *LineControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList LineControlAccessible::actionNames() const
{
    return {pressAction()};
}

void LineControlAccessible::doAction(const QString &actionName)
{
    // The view's press ignores a control that the row no longer offers.
    if (actionName == pressAction() && m_row->view())
        m_row->view()->press(m_row->row(), m_hit);
}
