/*
 * Tests withDeadline over a ManualClock. Each case wraps a lambda coroutine in a 60 second limit
 * and hands the resulting task to observe. It then moves time only through clock.advance and
 * checks which Outcome observe recorded. observe turns a value, a DeadlineExceeded or a
 * std::runtime_error into an Outcome. That lets each test read the result right after an advance,
 * without awaiting anything itself.
 */
#include "Platform/Core/ManualClock.h"
#include "Translate/WithDeadline.h"

#include <QtTest>

#include <coroutine>
#include <stdexcept>

namespace {

// Suspends and never resumes, because await_suspend drops the handle; it stands for work that
// ignores the limit.
struct Never {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// pending is what observe leaves until the awaited task ends, so a check against it shows nothing
// has finished yet.
enum class Outcome { pending, value, deadline, error };

// The tests never await this task. Their checks rely on it running up to its first suspension when
// called, and on it resuming inside clock.advance.
QCoro::Task<> observe(QCoro::Task<int> task, Outcome &outcome, int &value)
{
    try {
        value = co_await std::move(task);
        outcome = Outcome::value;
    } catch (const DeadlineExceeded &) {
        outcome = Outcome::deadline;
    } catch (const std::runtime_error &) {
        outcome = Outcome::error;
    }
}

} // namespace

class TestWithDeadline : public QObject {
    Q_OBJECT

private slots:
    void returnsWhenTheWorkFinishesFirst()
    {
        ManualClock clock;
        Outcome outcome = Outcome::pending;
        int value = 0;
        auto task = observe(withDeadline(
                                60.0,
                                [&clock]() -> QCoro::Task<int> {
                                    co_await clock.sleep(1.0);
                                    co_return 42;
                                },
                                clock),
                            outcome, value);
        // Advancing exactly the 1.0 s sleep finishes the work well inside the 60 s limit. now()
        // staying at 1.0 shows the deadline did not move the clock.
        clock.advance(1.0);
        QCOMPARE(outcome, Outcome::value);
        QCOMPARE(value, 42);
        QCOMPARE(clock.now(), 1.0);
    }

    // Work that ignores the limit is abandoned, not awaited.
    void throwsWhenTheLimitPassesFirst()
    {
        ManualClock clock;
        Outcome outcome = Outcome::pending;
        int value = 0;
        auto task = observe(withDeadline(
                                60.0,
                                []() -> QCoro::Task<int> {
                                    Never never;
                                    co_await never;
                                    co_return 1;
                                },
                                clock),
                            outcome, value);
        // 59 s is still short of the 60 s limit, so nothing has happened yet. The next 1 s reaches
        // the limit exactly, and the deadline fires even though the work never resumes.
        clock.advance(59.0);
        QCOMPARE(outcome, Outcome::pending);
        clock.advance(1.0);
        QCOMPARE(outcome, Outcome::deadline);
    }

    void passesTheWorksErrorOn()
    {
        ManualClock clock;
        Outcome outcome = Outcome::pending;
        int value = 0;
        auto task = observe(withDeadline(
                                60.0,
                                [&clock]() -> QCoro::Task<int> {
                                    co_await clock.sleep(2.0);
                                    throw std::runtime_error("failed");
                                },
                                clock),
                            outcome, value);
        // The work's error, thrown at 2 s, reaches observe as a runtime_error, not as
        // DeadlineExceeded.
        clock.advance(2.0);
        QCOMPARE(outcome, Outcome::error);
    }
};

QTEST_GUILESS_MAIN(TestWithDeadline)
#include "tst_WithDeadline.moc"
