#pragma once

#include <QWidget>

class MascotView;
class RoleLabel;
class SessionController;

// Stands in for the rows until something is heard: the mascot following the
// conversation, a listening hint and an example line with its translation on an
// outlined card.
class LiveEmptyPlaceholder : public QWidget {
    Q_OBJECT

public:
    LiveEmptyPlaceholder(SessionController &controller, double textScale, QWidget *parent = nullptr);

    MascotView *mascot() const { return m_mascot; }
    RoleLabel *hint() const { return m_hint; }
    void setTextScale(double scale);

private:
    void updateMascot();

    SessionController &m_controller;
    MascotView *m_mascot;
    RoleLabel *m_hint;
};
