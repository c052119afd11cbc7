#pragma once

#include "Platform/Core/DiagnosticsLog.h"

#include <QStringList>
#include <QUuid>

// The messages the shared diagnostics log received since this watch was made (without their
// time prefix), found after a unique marker line so the log's 200-line window does not matter.
class LogWatch {
public:
    LogWatch() : m_marker(QStringLiteral("-- watch ") + QUuid::createUuid().toString())
    {
        DiagnosticsLog::shared().log(m_marker);
    }

    QStringList messages() const
    {
        QStringList result;
        bool after = false;
        for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity)) {
            const QString message = line.mid(line.indexOf(QStringLiteral("] ")) + 2);
            if (after)
                result.append(message);
            else if (message == m_marker)
                after = true;
        }
        return result;
    }

private:
    QString m_marker;
};
