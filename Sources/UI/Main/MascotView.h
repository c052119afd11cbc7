#pragma once

#include "App/SessionState.h"

#include <QWidget>

// The mascot "帖帖": a small yellow figure that breathes, raises its ears and shows sound arcs
// with the level while listening, and droops with closed eyes while paused. It keeps nothing
// between frames: every paint computes the pose from its inputs and the shared absolute clock.
// Only while listening outside standby does it subscribe to the frame ticker (24 frames/s).
class MascotView : public QWidget {
    Q_OBJECT

public:
    MascotView(SessionState state, float levelDB, bool standby, int size, QWidget *parent = nullptr);

    void setInputs(SessionState state, float levelDB, bool standby);
    SessionState state() const { return m_state; }
    float levelDB() const { return m_levelDB; }
    bool standby() const { return m_standby; }
    int mascotSize() const { return m_size; }

    QSize sizeHint() const override { return {m_size, m_size}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateTicker();

    SessionState m_state;
    float m_levelDB;
    bool m_standby;
    int m_size;
};
