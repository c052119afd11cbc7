#include "UI/Main/TextFieldKeyGuard.h"

#include "UI/Widgets/PressKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

void TextFieldKeyGuard::install()
{
    static TextFieldKeyGuard *guard = nullptr;
    if (!guard) {
        guard = new TextFieldKeyGuard;
        guard->setParent(qApp);
        qApp->installEventFilter(guard);
    }
}

bool TextFieldKeyGuard::isTextField(const QObject *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

bool TextFieldKeyGuard::takesReturnAndSpace(const QObject *widget)
{
    return isTextField(widget) || qobject_cast<const QAbstractButton *>(widget);
}

namespace {

// Return on a focused button presses it, as Space does. A push button of a dialog does so by
// itself; a check box or a radio button leaves Return to its dialog's default button.
bool pressesOnReturn(const QObject *widget)
{
    auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        return false;
    auto *push = qobject_cast<const QPushButton *>(button);
    return !push || !push->autoDefault();
}

} // namespace

bool TextFieldKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && takesReturnAndSpace(watched)
        && PressKeys::isPress(static_cast<QKeyEvent *>(event))) {
        event->accept(); // the control takes the key; no shortcut sees it
        return true;
    }
    if (event->type() == QEvent::KeyPress && pressesOnReturn(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (PressKeys::isPress(key) && key->key() != Qt::Key_Space && !key->isAutoRepeat()) {
            auto *button = static_cast<QAbstractButton *>(watched);
            if (button->isEnabled())
                button->animateClick();
            return true;
        }
    }
    return false;
}
