#include "UI/Theme/Appearance.h"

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
    if (forced())
        return *forced();
    return isDark(qEnvironmentVariable("VORNALIS_APPEARANCE"),
                  QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

void Appearance::force(std::optional<bool> dark)
{
    forced() = dark;
}
