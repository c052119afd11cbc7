#pragma once

class CapsuleButton;
class QString;
class QWidget;

// The capsule button of the onboarding: 13 px semibold rounded, padded 16 by 8, filled (`accent`,
// white text) or soft (`accentSoft`, `accent` text), never cut.
namespace OnboardingPill {

CapsuleButton *make(const QString &title, bool filled, QWidget *parent = nullptr);

} // namespace OnboardingPill
