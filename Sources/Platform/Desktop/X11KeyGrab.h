#pragma once

#include "Platform/Desktop/X11Display.h"

#include <cstdint>
#include <memory>
#include <vector>

// A passive grab of one key with modifiers on the root window, in every combination with NumLock
// and CapsLock so that the shortcut works whatever their state. Released when destroyed.
class X11KeyGrab {
public:
    // Grabs all variants, or none: nullptr when the server refuses any of them (another client
    // holds the same combination).
    static std::unique_ptr<X11KeyGrab> grab(const X11Display &x, std::uint8_t keycode, std::uint16_t modifiers);

    // The variants added to the modifiers: none, NumLock (Mod2), CapsLock (Lock) and both.
    static const std::uint16_t lockVariants[4];

    ~X11KeyGrab();
    X11KeyGrab(const X11KeyGrab &) = delete;
    X11KeyGrab &operator=(const X11KeyGrab &) = delete;

private:
    X11KeyGrab(const X11Display &x, std::uint8_t keycode, std::vector<std::uint16_t> masks);

    X11Display m_x;
    std::uint8_t m_keycode;
    std::vector<std::uint16_t> m_masks; // the grabbed modifier masks
};
