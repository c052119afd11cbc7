#pragma once

#include <QCoro/QCoroTask>
#include <QCoroFuture>
#include <QFuture>

// The result of a QFuture, moved out once it is ready. A co_await on the QFuture itself copies
// the result, and the future keeps its own until it goes: for a recording's samples that is the
// recording twice, the copy made on the main thread.
namespace FutureResult {

// Rethrows what the work threw; a future cancelled without a result gives a default value.
template <typename T>
QCoro::Task<T> take(QFuture<T> future)
{
    const QFuture<void> finished(future);
    co_await finished;
    if (future.resultCount() == 0)
        co_return T{};
    co_return future.takeResult();
}

} // namespace FutureResult
