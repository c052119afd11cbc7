/*
 * Supplies the screen-reader text, state and actions of one row, reading each live from the row
 * and its card, so the interface never holds a stale copy.
 */
#include "UI/History/HomeListRowAccessible.h"

#include "UI/History/ConversationRow.h"

QString HomeListRowAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return row()->record().title;
    if (t == QAccessible::Description)
        return row()->card()->meta();
    return QAccessibleWidget::text(t);
}

QAccessible::State HomeListRowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true; // the arrows reach every row, not only the list's Tab stop
    state.checkable = row()->checkMark().has_value();
    state.checked = row()->checkMark().value_or(false);
    return state;
}

QStringList HomeListRowAccessible::actionNames() const
{
    // In select mode the first action is toggle, else press; both emit tapped, and the view
    // decides whether that opens or ticks.
    return QStringList{row()->checkMark() ? toggleAction() : pressAction(), showMenuAction()}
           + QAccessibleWidget::actionNames();
}

void HomeListRowAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() || actionName == toggleAction())
        emit row()->tapped();
    else if (actionName == showMenuAction())
        emit row()->contextMenuRequested(row()->menuPosition());
    else
        QAccessibleWidget::doAction(actionName);
}
