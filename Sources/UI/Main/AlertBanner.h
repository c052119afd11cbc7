#pragma once

#include "App/AppAlert.h"

#include <QWidget>

class DesktopLinks;
class ElidedLabel;
class IconButton;
class QLabel;
class QPushButton;
class SessionController;

// The alert under the toolbar: the message, "打开系统设置" when the alert names a settings pane
// (it opens what the desktop has for that pane; the alert stays) and a close button that clears
// the controller's alert. Shown while the controller has an alert.
class AlertBanner : public QWidget {
    Q_OBJECT

public:
    AlertBanner(SessionController &controller, DesktopLinks &desktop, QWidget *parent = nullptr);

    void setAlert(const AppAlert &alert);
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    SessionController &m_controller;
    DesktopLinks &m_desktop;
    AppAlert m_alert;
    QWidget *m_icon;
    QLabel *m_message;
    QPushButton *m_settings;
    IconButton *m_close;
};
