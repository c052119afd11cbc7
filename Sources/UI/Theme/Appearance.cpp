/*
 * Decides between light and dark and installs the matching palette and AppStyle for the whole
 * application. isDark() checks a process-wide forced value first, then the VORNALIS_APPEARANCE
 * variable, then the lightness of the current application palette's window colour.
 * applicationPalette fills a QPalette from Palette's roles, and apply() sets that palette along
 * with the style. Once the palette is set, the window colour isDark() reads is the application's
 * own, which is why install decides before applying.
 */
#include "UI/Theme/Appearance.h"

#include "UI/Theme/AppStyle.h"
#include "UI/Theme/Palette.h"

#include <QApplication>

#include <QPalette>

namespace {

// A function-local static that stays empty until force() is called and then keeps its value for
// the rest of the process.
std::optional<bool> &forced()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

bool Appearance::isDark(const QString &override, const QColor &windowColor)
{
    // Trimmed and lower-cased, so " Dark " counts. Any other value, including an empty one, falls
    // through to the window colour.
    const QString value = override.trimmed().toLower();
    if (value == QLatin1String("dark"))
        return true;
    if (value == QLatin1String("light"))
        return false;
    // Lightness here runs from 0 to 255. A window of RGB (32, 32, 32) has lightness 32 and counts
    // as dark.
    return windowColor.lightness() < 128;
}

bool Appearance::isDark()
{
    // A forced value takes precedence over both the environment variable and the palette.
    if (const std::optional<bool> value = forced())
        return *value;
    return isDark(qEnvironmentVariable("VORNALIS_APPEARANCE"),
                  QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

void Appearance::force(std::optional<bool> dark)
{
    forced() = dark;
}

QPalette Appearance::applicationPalette(bool dark)
{
    using Palette::Role;
    auto colour = [dark](Role role) { return Palette::color(role, dark); };
    QPalette palette;
    const QColor canvas = colour(Role::canvas);
    const QColor surface = colour(Role::surface);
    const QColor hairline = colour(Role::hairline);
    const QColor ink = colour(Role::ink);
    const QColor muted = colour(Role::muted);
    const QColor accent = colour(Role::accent);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled groups draw every text role in muted; every other role is the same in all three
        // groups.
        const QColor text = disabled ? muted : ink;
        palette.setColor(group, QPalette::Window, canvas);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, canvas);
        palette.setColor(group, QPalette::Button, surface);
        palette.setColor(group, QPalette::ToolTipBase, surface);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            palette.setColor(group, role, text);
        palette.setColor(group, QPalette::PlaceholderText, muted);
        palette.setColor(group, QPalette::BrightText, colour(Role::white));
        // Selection is the soft tint the palette views select with, so selected text stays `ink`.
        palette.setColor(group, QPalette::Highlight, colour(Role::accentSoft));
        palette.setColor(group, QPalette::HighlightedText, ink);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::LinkVisited, accent);
        // The bevel shades Fusion draws edges with, and the style reads: hairline for edges.
        palette.setColor(group, QPalette::Light, dark ? hairline : surface);
        palette.setColor(group, QPalette::Midlight, hairline);
        palette.setColor(group, QPalette::Mid, muted);
        palette.setColor(group, QPalette::Dark, muted);
        // In dark mode the shadow is a shade of the canvas, since darker(140) divides its value by
        // 1.4.
        palette.setColor(group, QPalette::Shadow, dark ? canvas.darker(140) : muted);
    }
    return palette;
}

void Appearance::apply(bool dark)
{
    // The style is created only on the first call, and later calls just swap the palette.
    // QApplication takes ownership of the style.
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QApplication::setPalette(applicationPalette(dark));
}

void Appearance::install()
{
    // Decided once, before the application's palette hides the desktop's.
    apply(isDark());
}
