/*
 * Gives the application's capsule and icon buttons their screen-reader interface. The role is
 * chosen from the button's menu, checkability and exclusivity, and the state is read from the
 * button on each query. One own action clicks the button. install() registers the factory a single
 * time per process.
 */
#include "UI/Widgets/ButtonAccessible.h"

#include "UI/Widgets/AccessibleFactory.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/IconButton.h"

#include <QMenu>

ButtonAccessible::ButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
{
}

void ButtonAccessible::install()
{
    AccessibleFactory<ButtonAccessible, CapsuleButton, IconButton>::install();
}

QAbstractButton *ButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

bool ButtonAccessible::hasMenu() const
{
    // Only an icon button can carry a menu here; for a capsule button this is always false.
    auto *icon = qobject_cast<IconButton *>(widget());
    return icon && icon->menu();
}

QAccessible::Role ButtonAccessible::role() const
{
    // A menu outranks everything else. A button that is both checkable and auto-exclusive reads as
    // a radio button; a button that is only checkable stays a button with a checkable state.
    if (hasMenu())
        return QAccessible::ButtonMenu;
    if (button()->isCheckable() && button()->autoExclusive())
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    state.checkable = button()->isCheckable();
    // One of several: Tab reaches the chosen one, the arrows the others.
    state.focusable = state.focusable || button()->autoExclusive();
    state.checked = button()->isChecked();
    if (hasMenu()) {
        state.hasPopup = true;
        state.expandable = true;
        // Follows the menu's visibility, so a reader hears open or closed each time it asks.
        state.expanded = static_cast<IconButton *>(widget())->menu()->isVisible();
    }
    return state;
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    // An explicit accessible name wins; otherwise the title is used with its ampersands stripped,
    // so "&Save" reads "Save".
    if (t == QAccessible::Name && text.isEmpty())
        text = button()->text().remove(QLatin1Char('&'));
    return text;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << (hasMenu() ? showMenuAction() : button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString &actionName)
{
    if (!widget()->isEnabled())
        return;
    if (actionName == pressAction() || actionName == toggleAction() || actionName == showMenuAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    const bool own = actionName == pressAction() || actionName == toggleAction() || actionName == showMenuAction();
    // An own action reports only the button's shortcut, in the platform's native text, and never
    // the base class's bindings.
    if (own && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    return own ? QStringList() : QAccessibleWidget::keyBindingsForAction(actionName);
}
