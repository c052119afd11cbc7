/*
 * Builds one permission card: a heading with the status capsule and the reason the permission is
 * needed, the "授权" and "打开系统设置" capsules at the heading's end, and a note under the heading that
 * stays hidden until a note is given. setStatus keeps the capsule's look, the visible action and
 * the card's done state in step with one status. The buttons' clicks come out as the row's own
 * requestClicked and settingsClicked signals, so a page listens to the row rather than to its
 * buttons.
 */
#include "UI/Onboarding/PermissionRow.h"

#include "UI/Onboarding/OnboardingPill.h"
#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Onboarding/StatusPill.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>

using Typography::Style;

PermissionRow::PermissionRow(const QString &symbol, const QString &title, const QString &why, QWidget *parent)
    : OnboardingCard(parent)
{
    m_pill = new StatusPill(this);
    m_pill->setObjectName(QStringLiteral("statusPill"));
    auto *whyLabel = RoleLabel::wrapped(why, Typography::font(Style::caption), Palette::Role::muted, this);
    whyLabel->setObjectName(QStringLiteral("why"));
    // addHeading hands back the heading's horizontal layout, and both action capsules are appended
    // to its end.
    QHBoxLayout *row = addHeading(symbol, title, m_pill, whyLabel);

    // Both capsules are created, but setStatus compares its single action against two different
    // values, so at most one of them is visible at a time.
    m_request = OnboardingPill::make(QStringLiteral("授权"), true, this);
    m_request->setObjectName(QStringLiteral("requestButton"));
    m_settings = OnboardingPill::make(QStringLiteral("打开系统设置"), false, this);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    // Each row has them: a screen reader says which permission they are for.
    m_request->setAccessibleName(QStringLiteral("授权（%1）").arg(title));
    m_settings->setAccessibleName(QStringLiteral("打开系统设置（%1）").arg(title));
    row->addWidget(m_request, 0, Qt::AlignTop);
    row->addWidget(m_settings, 0, Qt::AlignTop);
    connect(m_request, &CapsuleButton::clicked, this, &PermissionRow::requestClicked);
    connect(m_settings, &CapsuleButton::clicked, this, &PermissionRow::settingsClicked);

    m_note = RoleLabel::wrapped(QString(), Typography::font(Style::caption2), Palette::Role::muted, this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setContentsMargins(42, 0, 0, 0);
    // The note stays hidden until setNote is given a value.
    m_note->hide();
    body()->addWidget(m_note);
    // Starting from unknown makes the capsule and the buttons match m_status's default before the
    // centre has reported anything.
    setStatus(PermissionCenter::Status::unknown);
}

void PermissionRow::setStatus(PermissionCenter::Status status)
{
    m_status = status;
    m_pill->setLook(OnboardingRules::statusPill(status));
    const OnboardingRules::PermissionAction action = OnboardingRules::permissionAction(status);
    m_request->setVisible(action == OnboardingRules::PermissionAction::request);
    m_settings->setVisible(action == OnboardingRules::PermissionAction::openSettings);
    // Only granted marks the card done; unknown and every other status leave it undone.
    setDone(status == PermissionCenter::Status::granted);
}

void PermissionRow::setNote(const std::optional<QString> &note)
{
    // An empty optional clears the text and hides the label, while a present but empty string
    // still shows the label with no text.
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}
