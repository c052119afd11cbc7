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
// Every role of Qt's palette in the palette's colours of that appearance, so Qt's standard widgets
// (sheets, buttons, lists, menus, fields, scroll bars) draw with the application's colours.
QPalette applicationPalette(bool dark);
// The application's style and that appearance's palette, for the whole application.
void apply(bool dark);
// At launch: the appearance of the desktop (or VORNALIS_APPEARANCE), applied. Later changes of the
// desktop's colours take effect at the next launch.
void install();
// For the gallery and tests: fixes the appearance in this process; nothing restores the rule.
void force(std::optional<bool> dark);

} // namespace Appearance
