#pragma once

// What a screen reader reads of a window, walked through Qt's accessibility interfaces as the
// platform's bridge walks them.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace accessibleTree {

// Every node under `root` that shows, depth first; `visit` returns false to stop.
inline void walk(QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &visit, int depth = 0)
{
    if (!root || depth > 40 || root->state().invisible)
        return;
    if (!visit(root))
        return;
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i), visit, depth + 1);
}

inline QAccessibleInterface *of(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The controls a person can use that have no name: "role (object name)" each.
inline QStringList unnamedControls(QWidget *root)
{
    static const QList<QAccessible::Role> controls = {
        QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton,  QAccessible::Slider,
        QAccessible::ListItem, QAccessible::Cell,     QAccessible::EditableText, QAccessible::ComboBox,
        QAccessible::SpinBox,  QAccessible::PageTab};
    QStringList unnamed;
    walk(of(root), [&](QAccessibleInterface *node) {
        if (controls.contains(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(qAccessibleRoleString(node->role()),
                                                     node->object() ? node->object()->objectName() : QString());
        return true;
    });
    return unnamed;
}

// The first node under `root` with this role and name, or null.
inline QAccessibleInterface *find(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    QAccessibleInterface *found = nullptr;
    walk(root, [&](QAccessibleInterface *node) {
        if (!found && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
        return !found;
    });
    return found;
}

// The Tab stops under `root` that a screen reader reads without a name: "role (object name)"
// each. A scroll area or a list that takes the focus reads as an unnamed filler otherwise.
inline QStringList unnamedTabStops(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isVisibleTo(root)
            || !widget->isEnabled())
            continue;
        QAccessibleInterface *node = of(widget);
        if (node && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(qAccessibleRoleString(node->role()), widget->objectName());
    }
    return unnamed;
}

} // namespace accessibleTree
