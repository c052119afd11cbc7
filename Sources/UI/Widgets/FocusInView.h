#pragma once

#include <QObject>

class QWidget;

// Keeps the control that takes the keyboard in view inside the scroll areas that hold it. Tab
// already scrolls to it; focus put there from code did not (添加规则 focusing the new rule's
// field below the visible part of the list, where what was typed went unseen). A click is left
// alone: it lands on what shows, and scrolling under the pointer would move what it presses.
class FocusInView : public QObject {
public:
    // Follows the focus in every window of the application; once per process.
    static void install();

private:
    explicit FocusInView(QObject *parent);
    static void follow(QWidget *now);
    static void reveal(QWidget *focused);
};
