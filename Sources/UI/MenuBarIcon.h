#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;
class SessionController;

// The menu-bar item: a tray icon whose symbol follows the controller's state and standby, with
// the given menu. Where the desktop has no tray the application goes on without it (logged once);
// the icon appears when a tray turns up later.
class MenuBarIcon : public QObject {
    Q_OBJECT

public:
    MenuBarIcon(SessionController &controller, QMenu *menu, QObject *parent = nullptr);
    ~MenuBarIcon() override;

    // The symbol now shown.
    QString symbol() const { return m_symbol; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // Whether the desktop offers a tray now.
    static bool trayAvailable();

private:
    void update();

    SessionController &m_controller;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_symbol;
};
