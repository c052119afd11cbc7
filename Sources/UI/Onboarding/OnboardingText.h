#pragma once

class QString;
class QWidget;
class RoleLabel;

// The two texts every onboarding page opens with.
namespace OnboardingText {

// A page's title: title 2, semibold, `ink`.
RoleLabel *pageTitle(const QString &text, QWidget *parent);
// Its introduction: callout, `muted`, wrapped.
RoleLabel *pageIntro(const QString &text, QWidget *parent);

} // namespace OnboardingText
