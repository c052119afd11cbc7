#pragma once

#include "App/SessionServices.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class AppCommands;
class DesktopLinks;
class MainWindow;
class MenuBarContent;
class MenuBarIcon;
class NoticingDesktopLinks;
class SessionController;
class SettingsView;
class TranslationTaskBinder;
class UpdateController;

// The application: owns the one session controller for the life of the process and builds what
// the user reaches it by: the main window with its menu commands, the menu-bar item and the
// settings window. Quitting ends a running conversation the normal way first, so its lines are
// saved.
class VornalisApp : public QObject {
    Q_OBJECT

public:
    // How long a quit waits for a running conversation to end: the translator's drain time (8 s)
    // and a little for closing capture and recognition. After that it quits anyway; autosave has
    // kept what was said before.
    static constexpr double quitStopLimit = 8.0 + 4.0;

    // `updates` decides the update command; `desktop` reveals the feedback report and opens mail.
    VornalisApp(SessionServices services, UpdateController &updates, DesktopLinks &desktop, QObject *parent = nullptr);
    ~VornalisApp() override;

    // The process's entry: builds the application with the production services and runs it.
    static int run(int argc, char *argv[]);

    SessionController &controller() const { return *m_controller; }
    MainWindow &mainWindow() const { return *m_mainWindow; }
    MenuBarContent &menuBarContent() const { return *m_menuBarContent; }
    MenuBarIcon &menuBarIcon() const { return *m_menuBarIcon; }
    AppCommands &commands() const { return *m_commands; }
    SettingsView &settingsWindow() const { return *m_settings; }

    // Shows the main window and brings the application to the front.
    void openMainWindow();
    void openSettings();
    void composeFeedback();
    // Stops a running conversation (bounded by `quitStopLimit`), then emits `quitReady`.
    void requestQuit();
    bool quitRequested() const { return m_quitRequested; }
    // The conversation did not end within `quitStopLimit`: whatever holds it may hold the exit too.
    bool quitTimedOut() const { return m_quitTimedOut; }

signals:
    // A quit has begun.
    void quitting();
    // Everything is saved: the process may end now.
    void quitReady();

private:
    QCoro::Task<> stopBeforeQuit();
    QCoro::Task<> quitAfterLimit();
    void finishQuit();
    void mainWindowCloseRequested();

    // The desktop, with a notice for what it cannot show.
    std::unique_ptr<NoticingDesktopLinks> m_desktop;
    Settings &m_settingsStore;
    Clock &m_clock;
    std::unique_ptr<SessionController> m_controller;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TranslationTaskBinder> m_translationTask;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    MenuBarIcon *m_menuBarIcon = nullptr;
    AppCommands *m_commands = nullptr;
    std::unique_ptr<SettingsView> m_settings;
    // Each window is placed on the screen before it first shows.
    bool m_mainWindowPlaced = false;
    bool m_settingsPlaced = false;
    bool m_quitRequested = false;
    bool m_quitTimedOut = false;
    bool m_quitFinished = false;
};
