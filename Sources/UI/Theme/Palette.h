#pragma once

#include "UI/Theme/ColorPair.h"

#include <QColor>

// The application's warm palette: seven named colour pairs every palette view draws with, and
// the mascot's own pairs. Views keep a `Palette::Role` and resolve it when they paint.
namespace Palette {

enum class Role {
    canvas,     // windows and large areas
    surface,    // cards lying on the canvas
    hairline,   // thin dividers and card borders
    ink,        // primary text
    muted,      // secondary text, captions, icons of icon buttons
    accent,     // filled capsules, selected choices, progress tints
    accentSoft, // soft tinted backgrounds: selected pill, tags, chips
    white,      // fixed: text and icon of a filled capsule
    mascotBody,
    mascotDetail,
    mascotFeatures, // one colour in both appearances
};

ColorPair pair(Role role);
QColor color(Role role);
QColor color(Role role, bool dark);

} // namespace Palette
