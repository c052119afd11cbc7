#pragma once

#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"

// A borderless text button of the history views: a symbol and a title in
// `accent`, no capsule.
inline CapsuleButton::Look borderlessLook(int symbolSize = 12)
{
    CapsuleButton::Look look;
    look.iconSize = symbolSize;
    look.font = Typography::font(Typography::Style::callout);
    look.spacing = 4;
    look.paddingH = 4;
    look.paddingV = 3;
    look.foreground = Palette::Role::accent;
    return look;
}
