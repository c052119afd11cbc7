#pragma once

#include "Platform/Core/Clock.h"

#include <coroutine>
#include <map>

// A clock that only moves when told to. Sleepers wake in deadline order, each seeing `now()` at
// its own deadline, so a loop that sleeps 0.5 s runs four times over an advance of 2 s.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0, QDateTime startDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    double now() const override { return m_now; }
    QDateTime currentDate() const override;
    QCoro::Task<> sleep(double seconds) override;

    void advance(double seconds);
    int sleeperCount() const { return static_cast<int>(m_sleepers.size()); }

private:
    struct SleepAwaiter {
        ManualClock *clock;
        double deadline;
        bool await_ready() const noexcept { return deadline <= clock->m_now; }
        void await_suspend(std::coroutine_handle<> handle) { clock->m_sleepers.emplace(deadline, handle); }
        void await_resume() const noexcept {}
    };

    double m_now;
    double m_start;
    QDateTime m_startDate;
    std::multimap<double, std::coroutine_handle<>> m_sleepers;
};
