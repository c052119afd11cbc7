/*
 * Starts from the look CapsuleButton gives for `filled` and overrides only the font and padding,
 * so the colours still come from that look.
 */
#include "UI/Onboarding/OnboardingPill.h"

#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"

CapsuleButton *OnboardingPill::make(const QString &title, bool filled, QWidget *parent)
{
    CapsuleButton::Look look = CapsuleButton::capsuleLook(filled);
    look.font = Typography::font(13, Typography::Design::rounded, QFont::DemiBold);
    look.paddingH = 16;
    look.paddingV = 8;
    return new CapsuleButton(title, QString(), look, parent);
}
