#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

class SessionController;

// The menu of the menu-bar item, redrawn from the controller: status line, the conversation
// commands of the current state, the source, scenes, subtitle strip, main window, guide,
// feedback and quit.
class MenuBarContent : public QMenu {
    Q_OBJECT

public:
    // What the menu asks of the application.
    struct Actions {
        std::function<void()> openMainWindow; // opens the window "main" and activates the application
        std::function<void()> composeFeedback;
        std::function<void()> quit;
    };

    MenuBarContent(SessionController &controller, Actions actions, QWidget *parent = nullptr);

    // The first line, kept current without rebuilding the menu.
    QAction *statusAction() const { return m_status; }

private:
    void scheduleRebuild();
    void rebuild();
    void updateStatusLine();
    QAction *addCommand(const QString &text, const QString &shortcutText, std::function<void()> action);

    SessionController &m_controller;
    Actions m_actions;
    QPointer<QAction> m_status;
    bool m_rebuildPending = false;
};
