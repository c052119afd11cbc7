#pragma once

class QKeyEvent;

// The keys that press what the keyboard is on: Return, Enter or Space with no modifier (the keypad's
// Enter included). They are also the window's start and pause, so whatever takes them must claim
// them before the window's shortcuts do.
namespace PressKeys {

// No modifier but the keypad's.
bool isPlain(const QKeyEvent *key);
bool isPress(const QKeyEvent *key);

} // namespace PressKeys
