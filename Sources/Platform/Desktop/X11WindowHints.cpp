/*
 * Sets EWMH hints over Qt's own XCB connection and asks whether a compositing manager runs. Each
 * atom is interned by name in a blocking round trip. showOnAllWorkspaces reads the window's
 * _NET_WM_STATE, adds the sticky and skip states that are missing, writes the list back, and puts
 * the window on all desktops. compositing checks whether the screen's compositing selection has an
 * owner.
 */
#include "Platform/Desktop/X11WindowHints.h"

#include "Platform/Desktop/X11Display.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// only_if_exists is 0, so the server creates a missing atom; the result is XCB_ATOM_NONE only when
// no reply comes back.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

} // namespace

bool X11WindowHints::showOnAllWorkspaces(std::uint32_t window)
{
    const std::optional<X11Display> x = X11Display::current();
    if (!x || window == 0)
        return false;
    xcb_connection_t *c = x->connection;
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom(c, "_NET_WM_DESKTOP");

    // Keep what is there already.
    std::vector<xcb_atom_t> states;
    // The length is counted in 32-bit units, so this reads up to 1024 atoms.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // Only a property in 32-bit format is read as atoms. The value length is in bytes, hence
        // the division by 4. A missing property leaves states empty.
        if (reply->format == 32)
            states.assign(values, values + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    for (const char *name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = atom(c, name);
        // States already present are skipped, so repeated calls do not duplicate them.
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()),
                        states.data());
    // EWMH's value for all desktops.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
    return true;
}

bool X11WindowHints::compositing()
{
    const std::optional<X11Display> x = X11Display::current();
    if (!x)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const int screen = x->display ? XDefaultScreen(x->display) : 0;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const xcb_atom_t selection = atom(x->connection, name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(x->connection, xcb_get_selection_owner(x->connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}
