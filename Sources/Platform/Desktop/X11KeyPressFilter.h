#pragma once

#include "Platform/Desktop/X11Display.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

// Watches Qt's X events for presses of one grabbed key and posts `onPress` to the main thread,
// once per press, in press order. A held key counts once: the server's auto-repeat (release and
// press pairs with the same time stamp, or presses without a release in between) is ignored.
// Installed on the application while it exists.
class X11KeyPressFilter : public QAbstractNativeEventFilter {
public:
    X11KeyPressFilter(const X11Display &x, std::uint8_t keycode, std::uint16_t modifiers,
                      std::function<void()> onPress);
    ~X11KeyPressFilter() override;
    X11KeyPressFilter(const X11KeyPressFilter &) = delete;
    X11KeyPressFilter &operator=(const X11KeyPressFilter &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::uint32_t m_root;
    std::uint8_t m_keycode;
    std::uint16_t m_modifiers;
    std::function<void()> m_onPress;
    bool m_down = false;
    bool m_released = false; // m_releaseTime holds the last release
    std::uint32_t m_releaseTime = 0;
};
