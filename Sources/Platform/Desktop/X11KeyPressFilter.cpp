#include "Platform/Desktop/X11KeyPressFilter.h"

#include "Platform/Core/MainThread.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace {

// NumLock and CapsLock do not change the shortcut; buttons and group bits are not modifiers.
constexpr std::uint16_t kModifierBits =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

X11KeyPressFilter::X11KeyPressFilter(const X11Display &x, std::uint8_t keycode, std::uint16_t modifiers,
                                     std::function<void()> onPress)
    : m_root(x.root), m_keycode(keycode), m_modifiers(modifiers), m_onPress(std::move(onPress))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyPressFilter::~X11KeyPressFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11KeyPressFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout.
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    if (key->detail != m_keycode)
        return false;

    if (type == XCB_KEY_RELEASE) {
        // The grab stays active until the key itself is released, whatever happened to the
        // modifiers, so the release is matched by key alone; it reaches the application's own
        // window instead of the root when that has the keyboard focus.
        if (!m_down)
            return false;
        m_down = false;
        m_released = true;
        m_releaseTime = key->time;
        return true;
    }

    if (key->event != m_root || (key->state & kModifierBits) != m_modifiers)
        return false;
    const bool repeat = m_down || (m_released && key->time == m_releaseTime);
    m_down = true;
    if (!repeat)
        MainThread::post(m_onPress);
    return true;
}
