#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// The one frame ticker of the views' continuous decorations (the mascot, pulsing and thinking
// dots). It runs only while a visible widget subscribes, repaints each subscriber at most at its
// own rate, and gives every one the same absolute time, so all instances on screen move in step.
class FrameTicker : public QObject {
    Q_OBJECT

public:
    // Seconds since 1 January 2001, 00:00 UTC.
    using TimeSource = std::function<double()>;

    static FrameTicker &shared();

    // The absolute time of this frame.
    double now() const;
    // Tests and the gallery fix the time; an empty function restores the wall clock.
    void setTimeSource(TimeSource source);
    // Repaints `widget` (through update()) about `fps` times a second while it is visible and
    // subscribed. A second call changes its rate. A widget that is destroyed leaves by itself.
    void subscribe(QWidget *widget, int fps);
    // The same, calling `frame` instead of repainting the whole widget (a list that repaints
    // only its moving rows). `tag` tells apart several subscriptions of one widget (its dots and
    // a transition); nullptr is the widget's own.
    void subscribe(QWidget *widget, int fps, std::function<void()> frame, const void *tag = nullptr);
    void unsubscribe(QWidget *widget, const void *tag = nullptr);
    bool isSubscribed(const QWidget *widget, const void *tag = nullptr) const;
    // Transitions move only with motion on (the application turns it on; tests and the gallery
    // leave it off and see every end state at once).
    bool motion() const { return m_motion; }
    void setMotion(bool on) { m_motion = on; }
    // The timer runs (some subscriber is visible).
    bool isRunning() const { return m_timer.isActive(); }
    // One frame now, as the timer would (tests).
    void tick();

private:
    FrameTicker();
    void reconsider();

    struct Subscriber {
        QPointer<QWidget> widget;
        const void *tag = nullptr;
        int fps = 0;
        double lastFrame = -1e300;
        std::function<void()> frame;
    };
    std::vector<Subscriber> m_subscribers;
    QTimer m_timer;
    TimeSource m_source;
    bool m_motion = false;
};
