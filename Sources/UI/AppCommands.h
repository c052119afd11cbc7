#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QMenuBar;
class SessionController;
class Updater;

// The main window's menu commands: the application menu (about, the update check when the build
// has an updater, settings, quit) and the Help menu (onboarding, guide, privacy, feedback).
// None of the Help items raises the main window.
class AppCommands : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showAbout;
        std::function<void()> openSettings;
        std::function<void()> composeFeedback;
        std::function<void()> quit;
    };

    // `updater` is the shared update controller's, or null when updates are off.
    AppCommands(QMenuBar *menuBar, SessionController &controller, Updater *updater, const Actions &actions,
                QObject *parent = nullptr);

    QMenu *applicationMenu() const { return m_applicationMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }

private:
    QMenu *m_applicationMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
};
