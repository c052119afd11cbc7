#pragma once

#include "App/SessionState.h"
#include "UI/Theme/Palette.h"

#include <QWidget>

#include <optional>

// The mascot "帖帖": a small yellow figure that breathes, raises its ears and shows sound arcs
// with the level while listening, and droops with closed eyes while paused. It keeps nothing
// between frames: every paint computes the pose from its inputs and the shared absolute clock.
// Only while listening outside standby does it subscribe to the frame ticker: 24 frames/s, or 12
// for a small one, whose breathing moves less than a tenth of a pixel in a 24th of a second.
class MascotView : public QWidget {
    Q_OBJECT

public:
    // Up to this size it moves at 12 frames a second.
    static constexpr int smallSize = 40;

    MascotView(SessionState state, float levelDB, bool standby, int size, QWidget *parent = nullptr);

    void setInputs(SessionState state, float levelDB, bool standby);
    // Paints its square on `role` itself, so the views behind it need not be painted again for
    // each frame. Without it the mascot is transparent.
    void setBackdrop(Palette::Role role);
    // Frames a second while it moves.
    int framesPerSecond() const;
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
    std::optional<Palette::Role> m_backdrop;
};
