/*
 * Tests a QKeyEvent for Return, Enter or Space pressed with no modifier other than the keypad
 * flag.
 */
#include "UI/Widgets/PressKeys.h"

#include <QKeyEvent>

namespace PressKeys {

bool isPlain(const QKeyEvent *key)
{
    // Masking out KeypadModifier lets the keypad's Enter count as plain.
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isPress(const QKeyEvent *key)
{
    return isPlain(key) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

} // namespace PressKeys
