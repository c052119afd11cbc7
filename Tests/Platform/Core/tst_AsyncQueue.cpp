/*
 * Tests AsyncQueue through a coroutine consumer, drain, which appends each item next() yields
 * until the queue reports its end. The QCOMPARE checks right after each push show that the waiting
 * consumer resumes synchronously inside push or close, with no event loop needed.
 */
#include "Platform/Core/AsyncQueue.h"

#include <QtTest>

namespace {

QCoro::Task<> drain(AsyncQueue<int> &queue, QList<int> &received, bool &ended)
{
    // The loop stops when next() gives an empty result, which happens only after close and once
    // the queued items are used up.
    while (auto item = co_await queue.next())
        received.append(*item);
    ended = true;
}

} // namespace

class TestAsyncQueue : public QObject {
    Q_OBJECT

private slots:
    void deliversInOrderAndEndsWhenClosed()
    {
        AsyncQueue<int> queue;
        QList<int> received;
        bool ended = false;
        queue.push(1);
        auto consumer = drain(queue, received, ended);
        QCOMPARE(received, QList<int>{1});
        queue.push(2);
        queue.push(3);
        QCOMPARE(received, (QList<int>{1, 2, 3}));
        QVERIFY(!ended);
        queue.close();
        QVERIFY(ended);
        QVERIFY(consumer.isReady());
    }

    void itemsQueuedBeforeCloseStillArrive()
    {
        AsyncQueue<int> queue;
        queue.push(7);
        queue.push(8);
        queue.close();
        // A push after close is dropped, so 9 never arrives.
        queue.push(9); // dropped
        QList<int> received;
        bool ended = false;
        auto consumer = drain(queue, received, ended);
        QCOMPARE(received, (QList<int>{7, 8}));
        QVERIFY(ended);
    }
};

QTEST_GUILESS_MAIN(TestAsyncQueue)
#include "tst_AsyncQueue.moc"
