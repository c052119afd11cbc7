#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// One worker thread that runs submitted calls one after the other, in submission order. An actor
// owns one; its results are QFutures that a main-thread coroutine can co_await.
class SerialExecutor {
public:
    explicit SerialExecutor(const QString &name);
    ~SerialExecutor(); // waits for the calls already submitted

    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    template <typename F>
    auto run(F &&work) -> QFuture<std::invoke_result_t<std::decay_t<F>>>
    {
        return QtConcurrent::run(&m_pool, std::forward<F>(work));
    }

    // Blocks until every submitted call has finished.
    void waitForIdle();

private:
    QThreadPool m_pool;
};
