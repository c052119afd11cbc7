#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class Clock;

// Writes that failed (a full disk, a folder made read-only) are tried again on their own while
// any is pending: soon at first, then less and less often, so that "稍后会自动重试" holds also
// when nothing else writes. Main thread only.
class SaveRetry {
public:
    static constexpr double firstDelay = 2.0;
    static constexpr double maxDelay = 30.0;

    // `attempt` writes again what it can and answers true when nothing is left pending. The
    // delay doubles after each attempt up to `longestDelay`.
    SaveRetry(Clock &clock, std::function<bool()> attempt, double longestDelay = maxDelay);
    // Stops retrying; a wait in progress ends without an attempt.
    ~SaveRetry();

    SaveRetry(const SaveRetry &) = delete;
    SaveRetry &operator=(const SaveRetry &) = delete;

    // Something could not be written: retries begin unless they run already.
    void schedule();
    bool scheduled() const;

private:
    struct Run {
        bool cancelled = false;
    };
    static QCoro::Task<> retry(std::shared_ptr<Run> run, Clock *clock, std::function<bool()> attempt,
                               double longestDelay);

    Clock &m_clock;
    std::function<bool()> m_attempt;
    double m_longestDelay;
    std::shared_ptr<Run> m_run;
};
