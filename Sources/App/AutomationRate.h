#pragma once

#include <cstddef>
#include <deque>

// How often requests came within the last second: more than `limit` of them is a flood. Only the
// newest limit + 1 times are kept, so a flood costs no memory.
class AutomationRate {
public:
    explicit AutomationRate(std::size_t limit) : m_limit(limit) {}

    // Counts a request at `now` (seconds on a monotonic clock); true when it is part of a flood.
    bool heard(double now)
    {
        m_times.push_back(now);
        while (m_times.size() > m_limit + 1 || now - m_times.front() >= kWindow)
            m_times.pop_front();
        return m_times.size() > m_limit;
    }

private:
    static constexpr double kWindow = 1.0;
    std::size_t m_limit;
    std::deque<double> m_times;
};
