/*
 * Grabs one key on the root window under the four lock variants as a single unit. All four checked
 * requests are sent first, then each one is checked. If any is refused, the granted ones are
 * undone. The granted masks are kept so that the destructor releases exactly those.
 */
#include "Platform/Desktop/X11KeyGrab.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

const std::uint16_t X11KeyGrab::lockVariants[4] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

namespace {

void ungrab(const X11Display &x, std::uint8_t keycode, const std::vector<std::uint16_t> &masks)
{
    for (std::uint16_t mask : masks)
        xcb_ungrab_key(x.connection, keycode, x.root, mask);
    xcb_flush(x.connection);
}

} // namespace

std::unique_ptr<X11KeyGrab> X11KeyGrab::grab(const X11Display &x, std::uint8_t keycode, std::uint16_t modifiers)
{
    // 0 is what X11Display::keycodeOf returns when no key produces the symbol.
    if (keycode == 0)
        return nullptr;
    // Checked requests: a refusal (BadAccess) comes back here instead of reaching Qt's error
    // handler later.
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i) {
        // owner_events is 1, so while the grab holds, presses over this client's own windows are
        // reported to those windows.
        cookies[i] = xcb_grab_key_checked(x.connection, 1, x.root, modifiers | lockVariants[i], keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    std::vector<std::uint16_t> granted;
    bool refused = false;
    for (int i = 0; i < 4; ++i) {
        // Each check waits for the server's answer to that request; xcb allocates the error, and
        // it is freed here.
        if (xcb_generic_error_t *error = xcb_request_check(x.connection, cookies[i])) {
            std::free(error);
            refused = true;
        } else {
            granted.push_back(modifiers | lockVariants[i]);
        }
    }
    // For example, if only the NumLock variant is taken by another client, the other three masks
    // are granted and then ungrabbed, and nothing stays grabbed.
    if (refused) {
        ungrab(x, keycode, granted);
        return nullptr;
    }
    return std::unique_ptr<X11KeyGrab>(new X11KeyGrab(x, keycode, std::move(granted)));
}

X11KeyGrab::X11KeyGrab(const X11Display &x, std::uint8_t keycode, std::vector<std::uint16_t> masks)
    : m_x(x), m_keycode(keycode), m_masks(std::move(masks))
{
}

X11KeyGrab::~X11KeyGrab()
{
    // The connection belongs to the GUI application; once it is gone the server has dropped
    // the grabs with it.
    if (QCoreApplication::instance())
        ungrab(m_x, m_keycode, m_masks);
}
