#pragma once

#include "App/AutomationBurst.h"

#include <QString>

#include <memory>

// One run of an automation command at a time. A run holds the claim until it ends; a request
// that comes meanwhile is dropped (logged once per burst), so a flood of commands cannot pile up
// work.
class AutomationSlot {
public:
    explicit AutomationSlot(const QString &command)
        : m_burst(QStringLiteral("自动化: %1 仍在进行，忽略这次及随后的请求").arg(command))
    {
    }

    // A claim held for as long as the returned handle (or a copy) lives; null while taken.
    std::shared_ptr<void> claim()
    {
        if (*m_busy) {
            m_burst.dropped();
            return nullptr;
        }
        m_burst.ran();
        *m_busy = true;
        // The flag is shared: a claim may end after the slot's owner is gone.
        return std::shared_ptr<void>(static_cast<void *>(m_busy.get()), [busy = m_busy](void *) { *busy = false; });
    }

    bool busy() const { return *m_busy; }

private:
    AutomationBurst m_burst;
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
