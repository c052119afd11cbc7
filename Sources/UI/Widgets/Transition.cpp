/*
 * Animates a number from a start to a target over m_seconds. setTarget starts from the current
 * value and subscribes to FrameTicker, and frame calls back on each tick until progress reaches 1,
 * when rest unsubscribes. value works out the eased position from the ticker's clock on every
 * read.
 */
#include "UI/Widgets/Transition.h"

#include "UI/Widgets/FrameTicker.h"

#include <algorithm>

namespace {
constexpr int framesPerSecond = 60;
} // namespace

Transition::Transition(QWidget *widget, double seconds, Curve curve, double value)
    : m_widget(widget), m_seconds(seconds), m_curve(curve), m_from(value), m_to(value)
{
}

Transition::~Transition()
{
    if (m_moving && m_widget)
        FrameTicker::shared().unsubscribe(m_widget, this);
}

double Transition::eased(Curve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::linear: return t;
    case Curve::easeOut: return 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    // Cubic ease in and out, meeting at 0.5: t 0.25 gives 0.0625, and t 0.75 gives 0.9375.
    case Curve::easeInOut: return t < 0.5 ? 4 * t * t * t : 1.0 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2;
    }
    return t;
}

double Transition::progress() const
{
    // A zero or negative duration counts as finished at once. Otherwise 0.15 seconds into a
    // 0.3-second move gives 0.5; eased clamps anything past 1.
    return m_seconds <= 0 ? 1.0 : (FrameTicker::shared().now() - m_start) / m_seconds;
}

double Transition::value() const
{
    if (!m_moving)
        return m_to;
    return m_from + (m_to - m_from) * eased(m_curve, progress());
}

void Transition::setTarget(double target)
{
    if (target == m_to && !m_moving)
        return;
    FrameTicker &ticker = FrameTicker::shared();
    if (!ticker.motion() || !m_widget) {
        setValue(target);
        return;
    }
    // Read before m_to changes, so a target changed mid-move carries on from where it stands
    // instead of jumping.
    m_from = value();
    m_to = target;
    m_start = ticker.now();
    if (!m_moving) {
        m_moving = true;
        ticker.subscribe(
            m_widget, framesPerSecond, [this] { frame(); }, this);
    }
}

void Transition::setValue(double value)
{
    m_from = m_to = value;
    rest();
}

void Transition::frame()
{
    // rest runs before the last callback, so that callback sees isMoving false and value returning
    // the target.
    if (progress() >= 1.0)
        rest();
    if (m_frame)
        m_frame();
    else if (m_widget)
        m_widget->update();
}

void Transition::rest()
{
    if (!m_moving)
        return;
    m_moving = false;
    if (m_widget)
        FrameTicker::shared().unsubscribe(m_widget, this);
}
