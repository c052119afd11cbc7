#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QThread>

#include <coroutine>
#include <functional>
#include <utility>

// Hops onto the main (GUI) thread. Both return at once; the work runs later from the event
// loop, in the order it was posted.
namespace MainThread {

inline bool isCurrent()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `work` on the main thread. Calls posted from one thread keep their order.
inline void post(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Starts a main-thread task: `body` is a coroutine factory called on the main thread; the task
// runs detached until it finishes. The body lives in the task's own frame, so a lambda's
// captures stay valid across every suspension.
template <typename Body>
void startTask(Body body)
{
    post(
        [body = std::move(body)]() mutable { [](Body owned) -> QCoro::Task<> { co_await owned(); }(std::move(body)); });
}

// Lets the event loop run what waits before the awaiting main-thread coroutine goes on:
// `auto turn = MainThread::yield(); co_await turn;`.
inline auto yield()
{
    struct Turn {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            post([handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };
    return Turn{};
}

} // namespace MainThread
