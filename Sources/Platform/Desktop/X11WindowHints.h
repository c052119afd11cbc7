#pragma once

#include <cstdint>

// Window-manager hints of a top-level window on X11 that Qt does not set
// itself.
namespace X11WindowHints {

// Asks for the window on every workspace (sticky, desktop 0xFFFFFFFF) and out
// of the task bar and pager. Call before the window is first mapped: the window
// manager reads the hints then, and Qt keeps them when it adds its own states.
// False without an X display.
bool showOnAllWorkspaces(std::uint32_t window);

// True when a compositing manager runs on the default screen, so translucent
// windows blend with what lies under them. False without an X display.
bool compositing();

} // namespace X11WindowHints
