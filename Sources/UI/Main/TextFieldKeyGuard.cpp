#include "UI/Main/TextFieldKeyGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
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

bool TextFieldKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isTextField(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            event->accept(); // the field takes the key; no shortcut sees it
            return true;
        }
    }
    return false;
}
