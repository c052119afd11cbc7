#pragma once

#include "Platform/Core/DiagnosticsLog.h"

#include <QString>

// Requests dropped because earlier work is still in flight: the first drop of a burst is logged,
// the rest of the burst silently, so that a flood of commands costs no flood of log lines. A
// request that runs ends the burst.
class AutomationBurst {
public:
    explicit AutomationBurst(QString busyMessage) : m_busyMessage(std::move(busyMessage)) {}

    void ran() { m_told = false; }
    void dropped()
    {
        if (!m_told)
            DiagnosticsLog::shared().log(m_busyMessage);
        m_told = true;
    }

private:
    QString m_busyMessage;
    bool m_told = false;
};
