/*
 * Maps each role to a light/dark colour pair and resolves it either for a given appearance or,
 * when none is given, for `Appearance::isDark()` at the moment of the call.
 */
#include "UI/Theme/Palette.h"

#include "UI/Theme/Appearance.h"

ColorPair Palette::pair(Role role)
{
    switch (role) {
    case Role::canvas: return ColorPair::adaptive(u"FAF6EE", u"24201B");
    case Role::surface: return ColorPair::adaptive(u"FFFDF8", u"2E2923");
    case Role::hairline: return ColorPair::adaptive(u"E9E3D6", u"3A342C");
    case Role::ink: return ColorPair::adaptive(u"3F382F", u"F0E8DB");
    case Role::muted: return ColorPair::adaptive(u"9C9083", u"9A8F81");
    case Role::accent: return ColorPair::adaptive(u"E98E5A", u"EDA06F");
    case Role::accentSoft: return ColorPair::adaptive(u"FBE8D8", u"463526");
    // The white role and mascotFeatures hold the same colour in both slots, so they don't follow
    // the appearance.
    case Role::white: return {Qt::white, Qt::white};
    case Role::mascotBody: return ColorPair::adaptive(u"FFD666", u"E8B84B");
    case Role::mascotDetail: return ColorPair::adaptive(u"F0B94F", u"C99B3D");
    case Role::mascotFeatures: {
        const QColor features = ColorPair::hex(u"4A4238");
        return {features, features};
    }
    }
    // Reached only for a value outside the enum, and gives a default-constructed pair.
    return {};
}

QColor Palette::color(Role role, bool dark)
{
    return pair(role).resolve(dark);
}

QColor Palette::color(Role role)
{
    // Reads the appearance on every call, so a view that resolves its colours at paint time picks
    // up a switch.
    return color(role, Appearance::isDark());
}
