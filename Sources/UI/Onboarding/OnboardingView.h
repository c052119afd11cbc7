#pragma once

#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Widgets/SheetDialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class CapsuleButton;
class Clock;
class DesktopLinks;
class OnboardingHeader;
class PermissionCenter;
class PermissionPage;
class QPushButton;
class QStackedWidget;
class ReadinessPage;
class SessionController;
class Settings;
class SheetHost;
class WelcomePage;

// The first-run guide, a 560 × 600 sheet of three pages (welcome, permissions, readiness) under a
// step header and over a footer with "上一步" and "下一步" / "开始使用" (Return). It reads the
// permission centre again when it opens and on every page change, and follows the controller's
// `onboardingPage` requests while open. It writes no setting: its host records that it was seen.
class OnboardingView : public SheetDialog {
    Q_OBJECT
    Q_PROPERTY(int page READ page WRITE setPage)

public:
    struct Dependencies {
        SessionController &controller;
        PermissionCenter &centre;
        Settings &settings;
        DesktopLinks &desktop;
        Clock &clock;
        OnboardingRules::EngineKind engine = OnboardingRules::EngineKind::dictionary;
        double readinessInterval = 3.0;
    };

    // `page` is the first page, held to 0…2.
    OnboardingView(const Dependencies &dependencies, int page, QWidget *parent = nullptr);

    // Puts the onboarding into the host's sheet for the controller's `showOnboarding`, when the
    // controller has a permission centre.
    static void registerIn(SheetHost &host, SessionController &controller, Settings &settings, DesktopLinks &desktop);

    int page() const { return m_page; }
    void setPage(int page);
    static const QStringList &pages();
    // Refreshes started by the flow (opening and page changes).
    int refreshCount() const { return m_refreshCount; }

    OnboardingHeader *header() const { return m_header; }
    WelcomePage *welcome() const { return m_welcome; }
    PermissionPage *permissionPage() const { return m_permissionPage; }
    ReadinessPage *readinessPage() const { return m_readinessPage; }
    QPushButton *backButton() const { return m_back; }
    CapsuleButton *nextButton() const { return m_next; }
    CapsuleButton *startButton() const { return m_start; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeFooter();
    void showPage();
    void refresh();
    QCoro::Task<> runRefresh();

    SessionController &m_controller;
    PermissionCenter &m_centre;
    Settings &m_settings;
    int m_page;
    int m_lastRequest; // the controller's `onboardingPage` as last seen
    bool m_opened = false;
    int m_refreshCount = 0;
    OnboardingHeader *m_header;
    QStackedWidget *m_content;
    WelcomePage *m_welcome;
    PermissionPage *m_permissionPage;
    ReadinessPage *m_readinessPage;
    QPushButton *m_back = nullptr;
    CapsuleButton *m_next = nullptr;
    CapsuleButton *m_start = nullptr;
};
