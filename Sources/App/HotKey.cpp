/*
 * Registers one global keyboard shortcut on X. create() turns the controller's key code and
 * modifier bits into an X key code and modifier mask, installs a key-press filter that runs the
 * callback, then grabs the combination. When there is no X display, the key has no code on this
 * keyboard, or the grab fails, it logs why and returns nullptr. The destructor releases the grab
 * and then the filter, the reverse of the order create() sets them up.
 */
#include "App/HotKey.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/X11Display.h"
#include "Platform/Desktop/X11KeyGrab.h"
#include "Platform/Desktop/X11KeyPressFilter.h"

#include <xcb/xcb.h>

#include <X11/keysym.h>

namespace {

// The key codes the controller uses, as X key symbols.
unsigned long keysymFor(quint32 keyCode)
{
    // Only key code 37 has a symbol; every other code gives 0.
    switch (keyCode) {
    case 37: return XK_l;
    default: return 0;
    }
}

std::uint16_t xModifiersFor(quint32 modifiers)
{
    std::uint16_t mask = 0;
    // Each controller modifier bit sets one X mask bit and unknown bits are dropped, so 256|2048
    // gives Super|Alt.
    if (modifiers & HotKey::kCommandModifier)
        mask |= XCB_MOD_MASK_4; // Super
    if (modifiers & HotKey::kOptionModifier)
        mask |= XCB_MOD_MASK_1; // Alt
    if (modifiers & HotKey::kShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKey::kControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

} // namespace

HotKey::HotKey(std::function<void()> callback) : m_callback(std::move(callback))
{
}

std::unique_ptr<HotKey> HotKey::create(quint32 keyCode, quint32 modifiers, std::function<void()> callback)
{
    std::unique_ptr<HotKey> hotKey(new HotKey(std::move(callback)));

    const std::optional<X11Display> x = X11Display::current();
    if (!x) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 没有 X11 显示（Wayland 会话或无界面运行），全局快捷键不可用"));
        return nullptr;
    }
    const std::uint8_t keycode = x->keycodeOf(keysymFor(keyCode));
    if (keycode == 0) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 键盘上没有快捷键所需的按键，全局快捷键不可用"));
        return nullptr;
    }
    const std::uint16_t mask = xModifiersFor(modifiers);

    // The handler posts a copy of the callback, so a press already queued stays valid even when
    // this object is gone by the time it runs.
    hotKey->m_handlerRef = std::make_unique<X11KeyPressFilter>(*x, keycode, mask, hotKey->m_callback);

    hotKey->m_hotKeyRef = X11KeyGrab::grab(*x, keycode, mask);

    if (hotKey->m_hotKeyRef) {
        DiagnosticsLog::shared().log(QStringLiteral("全局快捷键已注册 Super+Alt+L"));
        return hotKey;
    }

    // The filter went in before the grab; when the grab fails it is removed, so nothing listens
    // for a combination this object does not hold.
    hotKey->m_handlerRef.reset();
    DiagnosticsLog::shared().log(QStringLiteral("⚠️ 全局快捷键 Super+Alt+L 已被其他程序占用，未注册"));
    return nullptr;
}

HotKey::~HotKey()
{
    m_hotKeyRef.reset();
    m_handlerRef.reset();
}
