#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// The buttons the application paints (capsule buttons and icon buttons) for a screen reader:
// named by their help or title, a choice of several that excludes the others read as a radio
// button with its checked state, a toggle as a checkable button, a button with a menu as a menu
// button that says whether its menu is open; each is pressed through the action interface.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton *button);

    // Makes the interface the one of every capsule and icon button; once per process.
    static void install();

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;
    bool hasMenu() const;
};
