/*
 * Maps text styles to pixel sizes and builds fonts with a family list. The design's family comes
 * first, and the CJK sans family follows for characters the first lacks. The rounded design
 * registers every font file under ":/fonts" once, on first use. It names the renamed family only
 * if at least one file registered, and otherwise names the plain family. `font(Style, …)` scales
 * the style's size and picks bold only for headline.
 */
#include "UI/Theme/Typography.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace {

// The rounded Latin letters: Quicksand renamed without the dashes Chinese sentences use, so "——"
// comes whole from the CJK font behind it. Quicksand itself when the build has not
// compiled that font in.
QString roundedFamily()
{
    // The lambda runs once per process, so the font files are registered only on the first call.
    static const QString family = [] {
        bool loaded = false;
        const QDir fonts(QStringLiteral(":/fonts"));
        for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            loaded = QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0 || loaded;
        return loaded ? QStringLiteral("Vornalis Rounded") : QStringLiteral("Quicksand");
    }();
    return family;
}

QStringList families(Typography::Design design)
{
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    switch (design) {
    case Typography::Design::plain: return {sans};
    case Typography::Design::rounded: return {roundedFamily(), sans};
    case Typography::Design::serif: return {QStringLiteral("Noto Serif CJK SC"), sans};
    case Typography::Design::mono: return {QStringLiteral("Noto Sans Mono CJK SC"), sans};
    }
    // Only reached for a value outside the enum.
    return {sans};
}

} // namespace

int Typography::pixelSize(Style style)
{
    switch (style) {
    case Style::largeTitle: return 26;
    case Style::title: return 22;
    case Style::title2: return 17;
    case Style::title3: return 15;
    case Style::headline:
    // Headline shares body's 13 pixels; the second `font` overload tells them apart by weight.
    case Style::body: return 13;
    case Style::callout: return 12;
    case Style::subheadline: return 11;
    case Style::footnote:
    case Style::caption:
    case Style::caption2: return 10;
    }
    return 13;
}

QFont Typography::font(double pixels, Design design, QFont::Weight weight)
{
    QFont result;
    result.setFamilies(families(design));
    // Rounded, then clamped to at least 1. For example, 13 × 1.2 = 15.6 becomes 16, and 0.4
    // becomes 0 and is raised to 1.
    result.setPixelSize(std::max(1, int(std::lround(pixels))));
    result.setWeight(weight);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

QFont Typography::font(Style style, Design design, double scale)
{
    // The scale is applied before rounding, so fractional scales don't compound rounding errors.
    return font(pixelSize(style) * scale, design, style == Style::headline ? QFont::Bold : QFont::Normal);
}
