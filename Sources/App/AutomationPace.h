#pragma once

#include <algorithm>
#include <optional>

// Requests served at most one per interval: those that come while one waits are served with it,
// so a flood is served a few times a second instead of once per signal.
class AutomationPace {
public:
    explicit AutomationPace(double interval) : m_interval(interval) {}

    // A request at `now`: the seconds to wait before serving it, or nothing when a served request
    // already waits and takes this one along.
    std::optional<double> request(double now)
    {
        if (m_waiting)
            return std::nullopt;
        m_waiting = true;
        return m_servedAt ? std::max(0.0, *m_servedAt + m_interval - now) : 0.0;
    }
    // The waiting request is served at `now`; the next one waits the interval from here.
    void served(double now)
    {
        m_waiting = false;
        m_servedAt = now;
    }

private:
    double m_interval;
    bool m_waiting = false;
    std::optional<double> m_servedAt;
};
