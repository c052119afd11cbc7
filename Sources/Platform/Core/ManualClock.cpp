/*
 * Sleepers park in a deadline-ordered multimap, and advance resumes each one whose deadline it
 * reaches.
 */
#include "Platform/Core/ManualClock.h"

#include <algorithm>

ManualClock::ManualClock(double start, QDateTime startDate)
    : m_now(start), m_start(start), m_startDate(std::move(startDate))
{
}

QDateTime ManualClock::currentDate() const
{
    return m_startDate.addMSecs(static_cast<qint64>((m_now - m_start) * 1000.0));
}

QCoro::Task<> ManualClock::sleep(double seconds)
{
    // A negative time clamps to now, so await_ready holds and no suspension happens.
    SleepAwaiter wake{this, m_now + std::max(0.0, seconds)};
    co_await wake;
}

void ManualClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    // Erases before resuming, because a resumed coroutine may add sleepers that wake within this
    // same advance.
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        auto first = m_sleepers.begin();
        m_now = std::max(m_now, first->first);
        auto handle = first->second;
        m_sleepers.erase(first);
        handle.resume();
    }
    m_now = target;
}
