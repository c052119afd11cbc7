#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <optional>
#include <utility>

// An unbounded, closable queue that one main-thread coroutine drains with `co_await next()`.
// Items come out in the order they were pushed; after `close()` the remaining items are still
// delivered, then `next()` gives nothing. Main thread only.
template <typename T>
class AsyncQueue {
public:
    AsyncQueue() = default;
    AsyncQueue(const AsyncQueue &) = delete;
    AsyncQueue &operator=(const AsyncQueue &) = delete;

    // Pushing onto a closed queue drops the item.
    void push(T value)
    {
        if (m_closed)
            return;
        m_items.push_back(std::move(value));
        wakeWaiter();
    }

    void close()
    {
        m_closed = true;
        wakeWaiter();
    }

    bool isClosed() const { return m_closed; }
    std::size_t size() const { return m_items.size(); }

    QCoro::Task<std::optional<T>> next()
    {
        Awaiter arrival{this};
        co_await arrival;
        if (m_items.empty())
            co_return std::nullopt;
        T value = std::move(m_items.front());
        m_items.pop_front();
        co_return value;
    }

private:
    struct Awaiter {
        AsyncQueue *queue;
        bool await_ready() const noexcept { return !queue->m_items.empty() || queue->m_closed; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { queue->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

    void wakeWaiter()
    {
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    std::deque<T> m_items;
    bool m_closed = false;
    std::coroutine_handle<> m_waiter;
};
