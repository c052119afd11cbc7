#pragma once

#include "UI/Onboarding/OnboardingRules.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class CapsuleButton;
class Clock;
class RoleLabel;
class PermissionCenter;
class ReadinessRow;
class Settings;
class ThinBar;

// The onboarding's last page: whether the speech model and the translation engine are ready on
// this computer, what to install or start when they are not, and three tips. While it is shown
// it reads the state again every `interval` seconds (3 in the application).
class ReadinessPage : public QWidget {
    Q_OBJECT

public:
    static constexpr double defaultInterval = 3.0;

    ReadinessPage(PermissionCenter &centre, Settings &settings, Clock &clock, OnboardingRules::EngineKind engine,
                  double interval = defaultInterval, QWidget *parent = nullptr);

    ReadinessRow *modelRow() const { return m_modelRow; }
    ReadinessRow *translationRow() const { return m_translationRow; }
    CapsuleButton *modelButton() const { return m_modelButton; }
    ThinBar *modelProgress() const { return m_progress; }
    CapsuleButton *translationButton() const { return m_translationButton; }
    RoleLabel *modelHint() const { return m_modelHint; }
    RoleLabel *translationHint() const { return m_translationHint; }
    // Refreshes the periodic loop has started.
    int loopRefreshes() const { return m_loopRefreshes; }

signals:
    // "查看使用指南" of the translation card: how to set up the dictionary or a local server.
    void translationHelpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void update();
    QCoro::Task<> refreshLoop(int generation);
    QString locale() const;

    PermissionCenter &m_centre;
    Settings &m_settings;
    Clock &m_clock;
    double m_interval;
    int m_generation = 0; // raised each time the page comes into view or leaves it
    int m_loopRefreshes = 0;
    ReadinessRow *m_modelRow;
    ReadinessRow *m_translationRow;
    CapsuleButton *m_modelButton;
    CapsuleButton *m_translationButton;
    ThinBar *m_progress;
    RoleLabel *m_modelHint;
    RoleLabel *m_translationHint;
};
