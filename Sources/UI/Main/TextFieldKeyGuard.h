#pragma once

#include <QObject>

// Keeps Return and Space with the control that has the focus: the main window's shortcuts on
// those keys (start, pause, resume) must not fire while the user types in a field or while Tab
// has brought a button to the keyboard. A focused button is pressed by Return as by Space.
class TextFieldKeyGuard : public QObject {
    Q_OBJECT

public:
    // Installed once on the application.
    static void install();
    // Whether `widget` takes typed text.
    static bool isTextField(const QObject *widget);
    // Whether `widget` takes Return and Space itself: a text field or a button.
    static bool takesReturnAndSpace(const QObject *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
