#pragma once

#include "App/DiagnosticsLog.h"

#include <QStringList>
#include <QUuid>

// Marks the shared diagnostics log so a test can read the messages written after the mark.
class LogMarker {
public:
    LogMarker() : m_mark(QStringLiteral("test mark ") + QUuid::createUuid().toString()) { DiagnosticsLog::shared().log(m_mark); }

    // Messages (without their time stamps) logged since the mark, oldest first.
    QStringList messages() const
    {
        const QStringList lines = DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity);
        QStringList messages;
        for (const QString &line : lines) {
            const QString message = line.section(QStringLiteral("] "), 1);
            if (message == m_mark)
                messages.clear();
            else
                messages << message;
        }
        return messages;
    }

private:
    QString m_mark;
};
