#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

// Light or dark. Qt has no colour-scheme query here: dark is an application palette whose window
// colour has a lightness below 128, and VORNALIS_APPEARANCE=light|dark overrides that. Views
// resolve their colours at paint time and repaint on palette changes, so they follow a switch.
namespace Appearance {

// The rule itself: `override` is the environment's value (anything but light/dark is ignored).
bool isDark(const QString &override, const QColor &windowColor);
// In this process now.
bool isDark();
// `base` (the style's palette) in the palette's colours when dark, so plain widgets (menus,
// buttons, sheets) match; `base` itself when light.
QPalette applicationPalette(bool dark, const QPalette &base);
// With VORNALIS_APPEARANCE set, gives the application that appearance's palette.
void applyOverride();
// For the gallery and tests: fixes the appearance in this process; nothing restores the rule.
void force(std::optional<bool> dark);

} // namespace Appearance
