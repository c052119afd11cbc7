#pragma once

#include <QWidget>

class DigitsLabel;
class ElidedLabel;
class IconButton;
class MascotView;
class SessionController;

// The one-line strip at the bottom of the main window: the mascot (a click opens the
// diagnostics), what the application is doing, while a conversation runs the listened time and
// line count, the local-only badge and the stethoscope button (Ctrl+D).
class StatusBarView : public QWidget {
    Q_OBJECT

public:
    explicit StatusBarView(SessionController &controller, QWidget *parent = nullptr);

    QString phrase() const;
    // Empty while no conversation runs.
    QString timeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updatePhrase();
    void updateTime();
    void updateMascot();

    SessionController &m_controller;
    MascotView *m_mascot;
    ElidedLabel *m_statusPhrase;
    DigitsLabel *m_timeString;
    QWidget *m_badge;
    IconButton *m_diagnostics;
};
