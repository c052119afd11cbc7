#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A number that moves to a new target over a fixed time on the shared frame clock
// (FrameTicker): while it moves it calls its frame function (by default, repainting its widget)
// at up to 60 frames a second; at rest nothing runs. With the ticker's motion off (tests, the
// gallery) every target is reached at once.
class Transition {
public:
    enum class Curve { linear, easeOut, easeInOut };

    Transition(QWidget *widget, double seconds, Curve curve, double value = 0.0);
    ~Transition();
    Transition(const Transition &) = delete;
    Transition &operator=(const Transition &) = delete;

    // Called on every frame while moving and once on arrival.
    void setFrame(std::function<void()> frame) { m_frame = std::move(frame); }
    // Moves from the value of this moment to `target`.
    void setTarget(double target);
    // There at once.
    void setValue(double value);
    double value() const;
    double target() const { return m_to; }
    bool isMoving() const { return m_moving; }
    double seconds() const { return m_seconds; }

    // The curve's progress at `t` in [0, 1].
    static double eased(Curve curve, double t);

private:
    void frame();
    void rest();
    double progress() const;

    QPointer<QWidget> m_widget;
    double m_seconds;
    Curve m_curve;
    double m_from;
    double m_to;
    double m_start = 0.0;
    bool m_moving = false;
    std::function<void()> m_frame;
};
