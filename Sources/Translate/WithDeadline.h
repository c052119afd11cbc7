#pragma once

#include "Platform/Core/Clock.h"
#include "Platform/Core/RealClock.h"
#include "Translate/DeadlineExceeded.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace WithDeadlineDetail {

template <typename T>
struct Race {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;

    void settle()
    {
        settled = true;
        if (auto w = std::exchange(waiter, {}))
            w.resume();
    }

    struct Awaiter {
        Race *race;
        bool await_ready() const noexcept { return race->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
        void await_resume() const noexcept {}
    };
};

// The work runs in its own frame, which owns the callable, so its captures outlive an
// abandoned wait.
template <typename T, typename Work>
QCoro::Task<> runWork(std::shared_ptr<Race<T>> race, Work work)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await work();
            if (!race->settled)
                race->value = true;
        } else {
            auto result = co_await work();
            if (!race->settled)
                race->value.emplace(std::move(result));
        }
    } catch (...) {
        if (!race->settled)
            race->error = std::current_exception();
    }
    if (!race->settled)
        race->settle();
}

template <typename T>
QCoro::Task<> runTimer(std::shared_ptr<Race<T>> race, Clock &clock, double seconds)
{
    co_await clock.sleep(seconds);
    if (!race->settled) {
        race->timedOut = true;
        race->settle();
    }
}

} // namespace WithDeadlineDetail

// Runs `work` (a callable answering a QCoro::Task<T>) with a time limit on `clock`: returns its
// result or rethrows its error, or throws DeadlineExceeded when `seconds` pass first. Work that
// outlives the limit is abandoned, not awaited; its late result is dropped.
template <typename Work>
auto withDeadline(double seconds, Work work, Clock &clock = RealClock::shared())
    -> QCoro::Task<typename std::invoke_result_t<Work &>::value_type>
{
    using T = typename std::invoke_result_t<Work &>::value_type;
    auto race = std::make_shared<WithDeadlineDetail::Race<T>>();
    WithDeadlineDetail::runWork<T>(race, std::move(work));
    if (!race->settled)
        WithDeadlineDetail::runTimer<T>(race, clock, seconds);
    typename WithDeadlineDetail::Race<T>::Awaiter settled{race.get()};
    co_await settled;
    if (race->timedOut)
        throw DeadlineExceeded();
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): settled with no timeout and no error holds a value
        co_return std::move(*race->value);
}
