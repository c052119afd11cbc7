#pragma once

#include <QAccessibleWidget>

// A widget that is a window of its own, for a screen reader: a window named by its title, where a
// plain widget reads as a filler.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}
};
