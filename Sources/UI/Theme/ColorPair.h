#pragma once

#include <QColor>
#include <QStringView>

// A colour given as a light and a dark 6-digit hex value, resolved each time it is drawn.
struct ColorPair {
    QColor light;
    QColor dark;

    // "#"s at both ends are trimmed; the rest is read as a hexadecimal number up to the first
    // character that is not a hex digit (nothing read gives 0); bits above 23 are ignored, so the
    // colour is always opaque.
    static QColor hex(QStringView text);
    static ColorPair adaptive(QStringView light, QStringView dark);

    QColor resolve(bool darkAppearance) const { return darkAppearance ? dark : light; }
    // In the current appearance.
    QColor resolve() const;

    bool operator==(const ColorPair &) const = default;
};
