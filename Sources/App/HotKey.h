#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class X11KeyGrab;
class X11KeyPressFilter;

// One system-wide keyboard shortcut that runs a callback on the main thread on each press,
// whichever application is in front. Key codes and modifiers are given as the controller knows
// them (key code 37 is the L key; 256 is the command key, 2048 the option key) and grabbed on X
// as L with Super and Alt. Releasing the object unregisters the shortcut.
class HotKey {
public:
    static constexpr quint32 kCommandModifier = 256;
    static constexpr quint32 kShiftModifier = 512;
    static constexpr quint32 kOptionModifier = 2048;
    static constexpr quint32 kControlModifier = 4096;

    // The registered hot key, or nullptr when it cannot be registered (no X display, an unknown
    // key, or the combination is taken by another program).
    static std::unique_ptr<HotKey> create(quint32 keyCode, quint32 modifiers, std::function<void()> callback);

    ~HotKey();
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

private:
    explicit HotKey(std::function<void()> callback);

    std::unique_ptr<X11KeyGrab> m_hotKeyRef;
    std::unique_ptr<X11KeyPressFilter> m_handlerRef;
    std::function<void()> m_callback;
};
