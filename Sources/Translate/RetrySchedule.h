#pragma once

#include <algorithm>
#include <cmath>

// When a line whose translation failed is tried again: 2 s after the first failure, doubling up
// to a minute, at most `attempts` tries in all (about six minutes), so no line waits forever.
struct RetrySchedule {
    static constexpr int attempts = 10;
    static constexpr double firstDelay = 2.0;
    static constexpr double longestDelay = 60.0;
    // Consecutive failures after which the user is told the engine is in trouble.
    static constexpr int troubleAfter = 3;

    // The wait after the `failures`-th failure of one line (1 for the first).
    static double delay(int failures)
    {
        return std::min(longestDelay, firstDelay * std::pow(2.0, std::max(0, failures - 1)));
    }
};
