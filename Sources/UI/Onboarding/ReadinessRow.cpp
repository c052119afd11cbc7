/*
 * Builds a readiness card: a heading with the readiness capsule and a detail text, and an empty
 * action widget at the heading's end that the page fills through actionArea(). setReady keeps the
 * capsule's look, the action area's visibility and the card's done state in step with one optional
 * value.
 */
#include "UI/Onboarding/ReadinessRow.h"

#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Onboarding/StatusPill.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>

using Typography::Style;

ReadinessRow::ReadinessRow(const QString &symbol, const QString &title, const QString &detail, QWidget *parent)
    : OnboardingCard(parent)
{
    m_pill = new StatusPill(this);
    m_pill->setObjectName(QStringLiteral("readyPill"));
    m_detail = RoleLabel::wrapped(detail, Typography::font(Style::caption), Palette::Role::muted, this);
    m_detail->setObjectName(QStringLiteral("detail"));
    QHBoxLayout *row = addHeading(symbol, title, m_pill, m_detail);

    m_action = new QWidget(this);
    m_action->setObjectName(QStringLiteral("action"));
    // The action area gets a zero-margin horizontal layout, so that widgets added through
    // actionArea()->layout() sit side by side with no padding.
    auto *actionLayout = new QHBoxLayout(m_action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_action, 0, Qt::AlignTop);
    // Starting unknown leaves the action area visible and the card undone.
    setReady(std::nullopt);
}

void ReadinessRow::setReady(std::optional<bool> ready)
{
    m_ready = ready;
    m_pill->setLook(OnboardingRules::readyPill(ready));
    // value_or(false) treats unknown like false: both show the action area, and only true hides it
    // and marks the card done.
    m_action->setVisible(!ready.value_or(false));
    setDone(ready.value_or(false));
}

void ReadinessRow::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}
