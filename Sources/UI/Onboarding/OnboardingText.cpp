#include "UI/Onboarding/OnboardingText.h"

#include "UI/Theme/Typography.h"

#include <QEvent>

OnboardingText::OnboardingText(const QString &text, const QFont &font, Palette::Role role, bool wrap, QWidget *parent)
    : QLabel(text, parent), m_role(role)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setWordWrap(wrap);
    applyColour();
}

OnboardingText *OnboardingText::pageTitle(const QString &text, QWidget *parent)
{
    QFont font = Typography::font(Typography::Style::title2);
    font.setWeight(QFont::DemiBold);
    return new OnboardingText(text, font, Palette::Role::ink, false, parent);
}

OnboardingText *OnboardingText::pageIntro(const QString &text, QWidget *parent)
{
    return new OnboardingText(text, Typography::font(Typography::Style::callout), Palette::Role::muted, true, parent);
}

void OnboardingText::setRole(Palette::Role role)
{
    m_role = role;
    applyColour();
}

void OnboardingText::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        applyColour();
}

void OnboardingText::applyColour()
{
    // Set only when it differs: setting the palette sends another palette change.
    const QColor colour = Palette::color(m_role);
    if (palette().color(QPalette::WindowText) == colour && testAttribute(Qt::WA_SetPalette))
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}
