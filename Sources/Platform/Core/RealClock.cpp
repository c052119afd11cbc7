/*
 * Implements Clock with real time: now() is seconds since construction on a monotonic timer,
 * currentDate() is the wall clock, and sleep() suspends the calling coroutine.
 */
#include "Platform/Core/RealClock.h"

#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

RealClock::RealClock()
{
    m_elapsed.start();
}

double RealClock::now() const
{
    return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9;
}

QDateTime RealClock::currentDate() const
{
    return QDateTime::currentDateTime();
}

QCoro::Task<> RealClock::sleep(double seconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Negative waits become 0; 0.0015 seconds truncates to 1 ms.
    timer.start(std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, seconds) * 1000.0)));
    co_await timer;
}

RealClock &RealClock::shared()
{
    static RealClock clock;
    return clock;
}
