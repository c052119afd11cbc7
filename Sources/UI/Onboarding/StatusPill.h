#pragma once

#include "UI/Onboarding/OnboardingRules.h"

#include <QWidget>

// The small status capsule of an onboarding card: 10 px medium text in its colour, padded 7 by 2,
// on a capsule of the same colour at 0.12.
class StatusPill : public QWidget {
    Q_OBJECT

public:
    explicit StatusPill(QWidget *parent = nullptr);

    void setLook(const OnboardingRules::PillLook &look);
    const OnboardingRules::PillLook &look() const { return m_look; }
    QString text() const { return m_look.text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingRules::PillLook m_look;
};
