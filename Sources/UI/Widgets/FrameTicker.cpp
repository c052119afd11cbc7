/*
 * Keeps one list of subscribers and one timer whose interval follows the fastest visible
 * subscriber. Each entry holds a widget, a tag, a rate, the time of its last frame and an optional
 * callback. A subscribe, an unsubscribe, or a show, hide or destruction of a subscribed widget
 * calls reconsider. reconsider drops destroyed widgets and then starts, retunes or stops the
 * timer. tick reads the time once and serves every subscriber whose interval has passed.
 */
#include "UI/Widgets/FrameTicker.h"

#include <QDateTime>
#include <QEvent>

#include <algorithm>

namespace {

double wallClock()
{
    // The fixed reference is computed once; the times are seconds after it.
    static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

// Watches a subscriber's visibility, so the timer stops while nothing that moves is shown.
class VisibilityWatch : public QObject {
public:
    explicit VisibilityWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(this, m_changed, Qt::QueuedConnection);
        // Never consumes the event.
        return false;
    }

private:
    std::function<void()> m_changed;
};

} // namespace

FrameTicker &FrameTicker::shared()
{
    static FrameTicker *ticker = new FrameTicker;
    return *ticker;
}

FrameTicker::FrameTicker()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameTicker::tick);
}

double FrameTicker::now() const
{
    return m_source ? m_source() : wallClock();
}

void FrameTicker::setTimeSource(TimeSource source)
{
    m_source = std::move(source);
}

void FrameTicker::subscribe(QWidget *widget, int fps)
{
    subscribe(widget, fps, nullptr);
}

void FrameTicker::subscribe(QWidget *widget, int fps, std::function<void()> frame, const void *tag)
{
    auto found = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                              [widget, tag](const Subscriber &s) { return s.widget == widget && s.tag == tag; });
    if (found != m_subscribers.end()) {
        found->fps = fps;
        found->frame = std::move(frame);
    } else {
        const bool watched = std::any_of(m_subscribers.begin(), m_subscribers.end(),
                                         [widget](const Subscriber &s) { return s.widget == widget; });
        // A last frame far in the past makes the first tick always due.
        m_subscribers.push_back({widget, tag, fps, -1e300, std::move(frame)});
        // One watch and one destroyed connection per widget, however many tags it subscribes with.
        if (!watched) {
            auto *watch = new VisibilityWatch([this] { reconsider(); });
            watch->setParent(widget);
            watch->setObjectName(QStringLiteral("frameTickerWatch"));
            widget->installEventFilter(watch);
            // The QPointer in the list turns null on destruction, and reconsider then erases the
            // entry.
            connect(widget, &QObject::destroyed, this, [this] { reconsider(); });
        }
    }
    reconsider();
}

void FrameTicker::unsubscribe(QWidget *widget, const void *tag)
{
    std::erase_if(m_subscribers, [widget, tag](const Subscriber &s) { return s.widget == widget && s.tag == tag; });
    const bool watched = std::any_of(m_subscribers.begin(), m_subscribers.end(),
                                     [widget](const Subscriber &s) { return s.widget == widget; });
    if (widget && !watched) {
        if (auto *watch =
                widget->findChild<QObject *>(QStringLiteral("frameTickerWatch"), Qt::FindDirectChildrenOnly)) {
            widget->removeEventFilter(watch);
            delete watch;
        }
    }
    reconsider();
}

bool FrameTicker::isSubscribed(const QWidget *widget, const void *tag) const
{
    return std::any_of(m_subscribers.begin(), m_subscribers.end(),
                       [widget, tag](const Subscriber &s) { return s.widget == widget && s.tag == tag; });
}

void FrameTicker::tick()
{
    const double time = now();
    // A frame may subscribe or leave (a transition that has arrived): call them from a copy.
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> due;
    for (Subscriber &s : m_subscribers) {
        if (!s.widget || !s.widget->isVisible() || s.fps <= 0)
            continue;
        // A small tolerance, so a 24 fps subscriber is not skipped by timer jitter.
        if (time - s.lastFrame >= 0.9 / s.fps || time < s.lastFrame) {
            s.lastFrame = time;
            due.emplace_back(s.widget, s.frame);
        }
    }
    for (auto &[widget, frame] : due) {
        // Checked again, since an earlier frame in this tick may have destroyed a later widget.
        if (!widget)
            continue;
        if (frame)
            frame();
        else
            widget->update();
    }
}

void FrameTicker::reconsider()
{
    std::erase_if(m_subscribers, [](const Subscriber &s) { return !s.widget; });
    int fastest = 0;
    for (const Subscriber &s : m_subscribers) {
        // Every remaining widget exists, since the null ones were just erased.
        if (s.widget->isVisible())
            fastest = std::max(fastest, s.fps);
    }
    if (fastest <= 0) {
        m_timer.stop();
        return;
    }
    // 24 fps gives 1000 / 24 = 41 ms. Above 1000 fps the interval stays at 1 ms.
    const int interval = std::max(1, 1000 / fastest);
    // Restarts only when something changed, so repeated calls do not reset the timer's phase.
    if (!m_timer.isActive() || m_timer.interval() != interval)
        m_timer.start(interval);
}
