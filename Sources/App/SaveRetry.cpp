/*
 * Retries failed writes in a detached coroutine whose only link back to the SaveRetry is a shared
 * Run flag: the destructor or a successful attempt sets it, and the loop checks it before and
 * after each sleep.
 */
#include "App/SaveRetry.h"

#include "Platform/Core/Clock.h"

#include <algorithm>

SaveRetry::SaveRetry(Clock &clock, std::function<bool()> attempt, double longestDelay)
    : m_clock(clock), m_attempt(std::move(attempt)), m_longestDelay(longestDelay)
{
}

SaveRetry::~SaveRetry()
{
    if (m_run)
        m_run->cancelled = true;
}

void SaveRetry::schedule()
{
    if (scheduled())
        return;
    m_run = std::make_shared<Run>();
    retry(m_run, &m_clock, m_attempt, m_longestDelay);
}

bool SaveRetry::scheduled() const
{
    return m_run && !m_run->cancelled;
}

QCoro::Task<> SaveRetry::retry(std::shared_ptr<Run> run, Clock *clock, std::function<bool()> attempt,
                               double longestDelay)
{
    double delay = firstDelay;
    while (!run->cancelled) {
        co_await clock->sleep(delay);
        // Checked again after the sleep, as the owner may have been destroyed while it waited.
        if (run->cancelled)
            co_return;
        // A failure during the attempt finds this run still going and adds nothing.
        if (attempt()) {
            run->cancelled = true;
            co_return;
        }
        // With the defaults the waits run 2, 4, 8, 16, 30, 30 seconds and so on.
        delay = std::min(delay * 2.0, longestDelay);
    }
}
