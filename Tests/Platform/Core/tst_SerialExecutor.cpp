/*
 * Checks that SerialExecutor runs submitted callables one at a time, in submission order, on a
 * thread other than the main one. Each result comes back through a QFuture. A coroutine started on
 * the main thread can co_await that future and resume on the main thread.
 */
#include "Platform/Core/MainThread.h"
#include "Platform/Core/SerialExecutor.h"

#include <QCoroFuture>
#include <QtTest>

#include <atomic>

class TestSerialExecutor : public QObject {
    Q_OBJECT

private slots:
    void runsCallsInOrderOffTheMainThread()
    {
        SerialExecutor executor(QStringLiteral("test actor"));
        QList<int> order; // only touched by the worker: calls never overlap
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        std::atomic<bool> onMain{false};
        QList<QFuture<int>> futures;
        for (int i = 0; i < 50; ++i) {
            futures.append(executor.run([&, i] {
                // fetch_add returns the count from before this call, so anything but 0 means
                // another call was still running.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    onMain = true;
                order.append(i);
                running.fetch_sub(1);
                return i * 2;
            }));
        }
        // The reads of order and the flags below rely on waitForIdle returning only after all 50
        // calls have run.
        executor.waitForIdle();
        QVERIFY(!overlapped);
        QVERIFY(!onMain);
        QList<int> expected;
        for (int i = 0; i < 50; ++i)
            expected.append(i);
        QCOMPARE(order, expected);
        // The last call returns 49 × 2 = 98.
        QCOMPARE(futures[49].result(), 98);
    }

    void resultIsAwaitableOnTheMainThread()
    {
        SerialExecutor executor(QStringLiteral("test actor"));
        int result = 0;
        bool resumedOnMain = false;
        MainThread::startTask([&]() -> QCoro::Task<> {
            const auto answer = [] { return 41 + 1; };
            QFuture<int> answering = executor.run(answer);
            result = co_await answering;
            resumedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        // QTRY_COMPARE runs the event loop while it waits, which the coroutine's resumption on the
        // main thread needs.
        QTRY_COMPARE(result, 42);
        QVERIFY(resumedOnMain);
    }
};

QTEST_GUILESS_MAIN(TestSerialExecutor)
#include "tst_SerialExecutor.moc"
