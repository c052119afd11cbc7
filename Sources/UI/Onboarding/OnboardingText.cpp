/*
 * Factory helpers that give every page's title and intro one shared font and colour choice; each
 * returns a new label created with `parent`.
 */
#include "UI/Onboarding/OnboardingText.h"

#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

RoleLabel *OnboardingText::pageTitle(const QString &text, QWidget *parent)
{
    QFont font = Typography::font(Typography::Style::title2);
    font.setWeight(QFont::DemiBold);
    return new RoleLabel(text, font, Palette::Role::ink, parent);
}

RoleLabel *OnboardingText::pageIntro(const QString &text, QWidget *parent)
{
    return RoleLabel::wrapped(text, Typography::font(Typography::Style::callout), Palette::Role::muted, parent);
}
