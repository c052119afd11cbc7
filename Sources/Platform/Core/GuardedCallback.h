#pragma once

#include <functional>
#include <mutex>
#include <utility>

// A callback that one thread sets while another calls it. Setting waits for a call in progress,
// so once `set` returns the old callback is never called again. A callback must not set its own
// slot.
template <typename Signature>
class GuardedCallback;

template <typename... Args>
class GuardedCallback<void(Args...)> {
public:
    using Function = std::function<void(Args...)>;

    void set(Function function)
    {
        Function old;
        {
            std::lock_guard lock(m_mutex);
            old = std::exchange(m_function, std::move(function));
        }
        // The old callback's captures are released outside the lock.
    }

    bool isSet() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<bool>(m_function);
    }

    // Calls the callback when one is set; false when none is.
    bool operator()(Args... args) const
    {
        std::lock_guard lock(m_mutex);
        if (!m_function)
            return false;
        m_function(std::forward<Args>(args)...);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    Function m_function;
};
