/*
 * Keeps a mutex-guarded, bounded list of timestamped lines, and also sends each message to syslog
 * and, when an environment variable is set, to standard error.
 */
#include "Platform/Core/DiagnosticsLog.h"

#include <QTime>

#include <cstdio>
#include <syslog.h>

DiagnosticsLog &DiagnosticsLog::shared()
{
    // Leaked on purpose: threads may still log while the process exits.
    static DiagnosticsLog *instance = new DiagnosticsLog;
    return *instance;
}

void DiagnosticsLog::log(const QString &message)
{
    const QString line = QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))
                         + QLatin1String("] ") + message;

    // Syslog gets the bare message, without the local timestamp.
    const QByteArray bare = message.toUtf8();
    ::syslog(LOG_INFO, "🎧VN %s", bare.constData());
    // Development aid: the same line on standard error when asked for.
    static const bool toStderr = qEnvironmentVariableIsSet("VORNALIS_LOG_STDERR");
    if (toStderr) {
        const QByteArray stamped = line.toUtf8() + '\n';
        std::fwrite(stamped.constData(), 1, static_cast<size_t>(stamped.size()), stderr);
    }

    QMutexLocker locker(&m_lock);
    m_lines.append(line);
    // With 201 lines, the oldest one is erased so that `capacity` remain.
    if (m_lines.size() > capacity)
        m_lines.erase(m_lines.begin(), m_lines.begin() + (m_lines.size() - capacity));
}

QStringList DiagnosticsLog::recentLines(int count) const
{
    QMutexLocker locker(&m_lock);
    if (count >= m_lines.size())
        return m_lines;
    // A negative count becomes mid(size), which is an empty list.
    return m_lines.mid(m_lines.size() - qMax(0, count));
}
