#pragma once

#include "UI/Theme/Palette.h"

#include <QLabel>

// A plain-text label in a palette colour that follows the appearance; wraps when asked.
class OnboardingText : public QLabel {
    Q_OBJECT

public:
    OnboardingText(const QString &text, const QFont &font, Palette::Role role, bool wrap = false,
                   QWidget *parent = nullptr);

    // A page's title (title 2, semibold, `ink`) and its introduction (callout, `muted`, wrapped).
    static OnboardingText *pageTitle(const QString &text, QWidget *parent);
    static OnboardingText *pageIntro(const QString &text, QWidget *parent);

    Palette::Role role() const { return m_role; }
    void setRole(Palette::Role role);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    Palette::Role m_role;
};
