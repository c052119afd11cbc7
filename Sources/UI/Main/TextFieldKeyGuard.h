#pragma once

#include <QObject>

// Keeps Return and Space with the text field that has focus: the main window's shortcuts on
// those keys (start, pause, resume) must not fire while the user types.
class TextFieldKeyGuard : public QObject {
    Q_OBJECT

public:
    // Installed once on the application.
    static void install();
    // Whether `widget` takes typed text.
    static bool isTextField(const QObject *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
