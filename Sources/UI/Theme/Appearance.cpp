#include "UI/Theme/Appearance.h"

#include "UI/Theme/Palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

std::optional<bool> &forced()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

bool Appearance::isDark(const QString &override, const QColor &windowColor)
{
    const QString value = override.trimmed().toLower();
    if (value == QLatin1String("dark"))
        return true;
    if (value == QLatin1String("light"))
        return false;
    return windowColor.lightness() < 128;
}

bool Appearance::isDark()
{
    if (const std::optional<bool> value = forced())
        return *value;
    return isDark(qEnvironmentVariable("VORNALIS_APPEARANCE"),
                  QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

void Appearance::force(std::optional<bool> dark)
{
    forced() = dark;
}

QPalette Appearance::applicationPalette(bool dark, const QPalette &base)
{
    QPalette palette = base;
    if (!dark)
        return palette;
    const QColor window = Palette::color(Palette::Role::canvas, true);
    const QColor surface = Palette::color(Palette::Role::surface, true);
    const QColor ink = Palette::color(Palette::Role::ink, true);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, surface);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, ink);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::Highlight, Palette::color(Palette::Role::accent, true));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Palette::color(Palette::Role::muted, true));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::color(Palette::Role::muted, true));
    return palette;
}

void Appearance::applyOverride()
{
    const QString value = qEnvironmentVariable("VORNALIS_APPEARANCE").trimmed().toLower();
    if (value != QLatin1String("dark") && value != QLatin1String("light"))
        return;
    QGuiApplication::setPalette(applicationPalette(value == QLatin1String("dark"), QGuiApplication::palette()));
}
