/*
 * Drives QCoro coroutines with a ManualClock whose time moves only when advance() is called. A
 * sleep suspends its task until the clock passes the deadline. advance() wakes the due sleepers in
 * deadline order, and now() reads each sleeper's own deadline at the moment it resumes.
 */
#include "Platform/Core/ManualClock.h"

#include <QtTest>

namespace {

QCoro::Task<> ticker(Clock &clock, QList<double> &ticks, int count)
{
    for (int i = 0; i < count; ++i) {
        co_await clock.sleep(0.5);
        ticks.append(clock.now());
    }
}

QCoro::Task<> wakeAfter(Clock &clock, double seconds, QStringList &order, QString name)
{
    co_await clock.sleep(seconds);
    order.append(name);
}

} // namespace

class TestManualClock : public QObject {
    Q_OBJECT

private slots:
    void coroutineWakesAtEachDeadline()
    {
        ManualClock clock(10.0);
        QList<double> ticks;
        auto task = ticker(clock, ticks, 5);
        QVERIFY(ticks.isEmpty());
        clock.advance(0.4);
        QVERIFY(ticks.isEmpty());
        clock.advance(1.7); // to 12.1: deadlines 10.5, 11.0, 11.5, 12.0
        // Each tick records its own deadline rather than 12.1, so a single advance wakes sleepers
        // one at a time at their deadlines.
        QCOMPARE(ticks, (QList<double>{10.5, 11.0, 11.5, 12.0}));
        QCOMPARE(clock.now(), 12.1);
        clock.advance(5);
        QCOMPARE(ticks.size(), 5);
        QVERIFY(task.isReady());
        // No sleeper may stay registered once the fifth tick has finished the task.
        QCOMPARE(clock.sleeperCount(), 0);
    }

    void sleepersWakeInDeadlineOrder()
    {
        ManualClock clock;
        QStringList order;
        auto late = wakeAfter(clock, 3, order, "late");
        auto early = wakeAfter(clock, 1, order, "early");
        // A zero-second sleep finishes before wakeAfter returns, with no advance needed, so "now"
        // is already recorded.
        auto now = wakeAfter(clock, 0, order, "now");
        QCOMPARE(order, QStringList{"now"});
        clock.advance(5);
        // The tasks were started late first, yet wake in deadline order.
        QCOMPARE(order, (QStringList{"now", "early", "late"}));
    }

    void dateMovesWithTheClock()
    {
        const QDateTime start(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
        ManualClock clock(0, start);
        clock.advance(90.5);
        QCOMPARE(clock.currentDate(), start.addMSecs(90500));
    }
};

QTEST_GUILESS_MAIN(TestManualClock)
#include "tst_ManualClock.moc"
