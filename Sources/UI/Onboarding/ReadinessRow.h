#pragma once

#include "UI/Onboarding/OnboardingCard.h"

#include <optional>

class RoleLabel;
class QHBoxLayout;
class StatusPill;

// One item of the readiness page: symbol, title with its readiness capsule, detail, and an action
// area that shows only while the item is not ready.
class ReadinessRow : public OnboardingCard {
    Q_OBJECT

public:
    ReadinessRow(const QString &symbol, const QString &title, const QString &detail, QWidget *parent = nullptr);

    void setReady(std::optional<bool> ready);
    std::optional<bool> ready() const { return m_ready; }
    void setDetail(const QString &detail);
    // Where the page puts the item's action.
    QWidget *actionArea() const { return m_action; }

    StatusPill *readyPill() const { return m_pill; }
    RoleLabel *detailLabel() const { return m_detail; }

private:
    std::optional<bool> m_ready;
    StatusPill *m_pill;
    RoleLabel *m_detail;
    QWidget *m_action;
};
