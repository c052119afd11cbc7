#include "UI/History/HomeListRowAccessible.h"

#include "UI/History/ConversationRow.h"
#include "UI/History/HomeCardList.h"
#include "UI/History/HomeCardListAccessible.h"
#include "UI/History/HomeListRow.h"

namespace {

QAccessibleInterface *homeListFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("HomeListRow"))
        return new HomeListRowAccessible(static_cast<HomeListRow *>(object));
    if (className == QLatin1String("HomeCardList"))
        return new HomeCardListAccessible(static_cast<HomeCardList *>(object));
    return nullptr;
}

} // namespace

HomeListRowAccessible::HomeListRowAccessible(HomeListRow *row) : QAccessibleWidget(row, QAccessible::ListItem)
{
}

void HomeListRowAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(homeListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

HomeListRow *HomeListRowAccessible::row() const
{
    return static_cast<HomeListRow *>(widget());
}

QAccessibleInterface *HomeListRowAccessible::parent() const
{
    // The list itself, past the viewport the card stands on.
    QWidget *viewport = row()->parentWidget();
    QWidget *list = viewport ? viewport->parentWidget() : nullptr;
    return qobject_cast<HomeCardList *>(list) ? QAccessible::queryAccessibleInterface(list)
                                              : QAccessibleWidget::parent();
}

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
