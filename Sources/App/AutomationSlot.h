#pragma once

#include "Platform/Core/DiagnosticsLog.h"

#include <QString>

#include <memory>

// One run of an automation command at a time. A run holds the claim until it ends; a request
// that comes meanwhile is dropped with a log line, so a flood of commands cannot pile up work.
class AutomationSlot {
public:
    explicit AutomationSlot(QString command) : m_command(std::move(command)) {}

    // A claim held for as long as the returned handle (or a copy) lives; null while taken.
    std::shared_ptr<void> claim()
    {
        if (*m_busy) {
            DiagnosticsLog::shared().log(QStringLiteral("自动化: %1 仍在进行，忽略这次请求").arg(m_command));
            return nullptr;
        }
        *m_busy = true;
        // The flag is shared: a claim may end after the slot's owner is gone.
        return std::shared_ptr<void>(static_cast<void *>(m_busy.get()), [busy = m_busy](void *) { *busy = false; });
    }

    bool busy() const { return *m_busy; }

private:
    QString m_command;
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
