#pragma once

#include <QWidget>

#include <memory>

class AlertBanner;
class DesktopLinks;
class MainToolbar;
class SessionController;
class Settings;
class SettingsPaneLinks;
class SheetHost;
class SilenceBanner;
class StatusBarView;
class QStackedWidget;

// The main window's content: the toolbar, the alert and silence banners, the middle area (the
// conversation list while idle, the live list otherwise), the status bar and the seven sheets.
// Each time it is shown it offers the onboarding until that has been closed once.
//
// The middle area's two views plug in with setHomeView() and setTranscriptList(); until they do,
// plain placeholders stand in ("homePlaceholder", "livePlaceholder"). Sheets plug in through
// sheetHost()->setFactory().
class ContentView : public QWidget {
    Q_OBJECT

public:
    ContentView(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent = nullptr);
    ~ContentView() override;

    // Takes `view` over as the conversation list (shown while idle) or the live list.
    void setHomeView(QWidget *view);
    void setTranscriptList(QWidget *view);
    QWidget *homeView() const { return m_homeView; }
    QWidget *transcriptList() const { return m_transcriptList; }
    // The view the middle area shows now.
    QWidget *middle() const;

    MainToolbar *toolbar() const { return m_toolbar; }
    AlertBanner *alertBanner() const { return m_alertBanner; }
    SilenceBanner *silenceBanner() const { return m_silenceBanner; }
    StatusBarView *statusBar() const { return m_statusBar; }
    SheetHost *sheetHost() const { return m_sheets; }
    // The desktop links of the window's views (the translation pane opens the usage guide).
    DesktopLinks &links() const;

    // Whether the live list follows the newest line (the live list's own use).
    bool autoFollow() const { return m_autoFollow; }
    void setAutoFollow(bool value) { m_autoFollow = value; }
    static constexpr auto bottomID = "vornalis.bottom";

    // The live list's text scale, the setting "mainFontScale".
    double mainFontScale() const;

    // The onboarding rule: offered while "onboardingVersion" is below this.
    static constexpr int onboardingDone = 2;

signals:
    void mainFontScaleChanged(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateMiddle();
    void updateAlert();
    void updateSilence();
    void replace(QWidget *&slot, QWidget *view);

    SessionController &m_controller;
    Settings &m_settings;
    bool m_autoFollow = true;
    MainToolbar *m_toolbar;
    AlertBanner *m_alertBanner;
    SilenceBanner *m_silenceBanner;
    QStackedWidget *m_middle;
    QWidget *m_homeView;
    QWidget *m_transcriptList;
    StatusBarView *m_statusBar;
    SheetHost *m_sheets;
    std::unique_ptr<SettingsPaneLinks> m_links;
};
