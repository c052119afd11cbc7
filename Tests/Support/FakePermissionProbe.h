#pragma once

// The sound server as a test sets it, for the permission centre; an answer may take `delay`
// seconds of a manual clock, so a test can hold a request while it runs.

#include "Platform/Core/Clock.h"
#include "Platform/Desktop/PermissionProbe.h"

class FakePermissionProbe final : public PermissionProbe {
public:
    explicit FakePermissionProbe(Clock &clock) : m_clock(clock) {}

    PulseServerInfo info = devices(true, true);
    double delay = 0.0;
    int calls = 0;

    QCoro::Task<PulseServerInfo> soundServer() override
    {
        ++calls;
        if (delay > 0) {
            QCoro::Task<> wait = m_clock.sleep(delay);
            co_await wait;
        }
        PulseServerInfo answer = info;
        co_return answer;
    }

    // A server whose default source is a real input (or none) and whose default output has a
    // monitor (or not).
    static PulseServerInfo devices(bool microphone, bool monitor)
    {
        PulseServerInfo info;
        info.defaultSinkName = QStringLiteral("out");
        info.defaultSinkMonitor = monitor ? QStringLiteral("out.monitor") : QString();
        info.defaultSourceName = microphone ? QStringLiteral("mic") : QString();
        return info;
    }

private:
    Clock &m_clock;
};
