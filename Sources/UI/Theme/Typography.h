#pragma once

#include <QFont>

// The text styles of the views, in pixels (one point of the design is one logical pixel), and the
// font designs: interface text in Noto Sans CJK SC, "rounded" Quicksand for Latin letters with
// Noto Sans CJK SC behind it for Chinese, "serif" Noto Serif CJK SC for English source lines,
// monospaced digits in Noto Sans Mono CJK SC.
namespace Typography {

enum class Style {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};
enum class Design { plain, rounded, serif, mono };

int pixelSize(Style style);
// A style's size (times `scale`) and weight (headline is bold).
QFont font(Style style, Design design = Design::rounded, double scale = 1.0);
// A fixed pixel size.
QFont font(double pixels, Design design = Design::rounded, QFont::Weight weight = QFont::Normal);

} // namespace Typography
