#pragma once

#include "App/PermissionCenter.h"
#include "UI/Onboarding/OnboardingCard.h"

#include <optional>

class CapsuleButton;
class RoleLabel;
class StatusPill;

// One permission of the onboarding: symbol, title with its status capsule, why it is needed, the
// action its status calls for ("授权", "打开系统设置" or none) and an optional note under it.
class PermissionRow : public OnboardingCard {
    Q_OBJECT

public:
    PermissionRow(const QString &symbol, const QString &title, const QString &why, QWidget *parent = nullptr);

    void setStatus(PermissionCenter::Status status);
    PermissionCenter::Status status() const { return m_status; }
    void setNote(const std::optional<QString> &note);

    StatusPill *statusPill() const { return m_pill; }
    CapsuleButton *requestButton() const { return m_request; }
    CapsuleButton *settingsButton() const { return m_settings; }
    RoleLabel *noteLabel() const { return m_note; }

signals:
    void requestClicked();
    void settingsClicked();

private:
    PermissionCenter::Status m_status = PermissionCenter::Status::unknown;
    StatusPill *m_pill;
    CapsuleButton *m_request;
    CapsuleButton *m_settings;
    RoleLabel *m_note;
};
