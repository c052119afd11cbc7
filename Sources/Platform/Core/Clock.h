#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

// Time as the application reads it. Timers, deadlines and throttles use `now()`; saved dates use
// `currentDate()`. Tests inject a ManualClock so nothing sleeps for real.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds since an arbitrary origin.
    virtual double now() const = 0;
    // Wall-clock time, for dates that are stored or shown.
    virtual QDateTime currentDate() const = 0;
    // Resumes the awaiting coroutine on the main thread once `seconds` have passed.
    virtual QCoro::Task<> sleep(double seconds) = 0;
};
