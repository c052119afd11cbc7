#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for its Display

// The X display that Qt itself talks to. Absent when the application runs without X (a Wayland
// session without Xwayland, the offscreen platform, a process without a GUI application).
struct X11Display {
    xcb_connection_t *connection = nullptr;
    _XDisplay *display = nullptr;
    std::uint32_t root = 0; // the default screen's root window

    static std::optional<X11Display> current();

    // The key code of an X key symbol on this display's keyboard, 0 when no key produces it.
    std::uint8_t keycodeOf(unsigned long keysym) const;
};
