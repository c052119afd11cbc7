/*
 * query opens a short-lived session, asks it, and closes it when the session goes out of scope at
 * return. A failed connect yields info that holds only the error.
 */
#include "Platform/Audio/PulseServerInfo.h"

#include "Platform/Audio/PulseSession.h"

#include <QtConcurrent/QtConcurrentRun>

PulseServerInfo PulseServerInfo::query()
{
    QString error;
    auto session = PulseSession::connect(QStringLiteral("Vornalis"), &error);
    if (!session) {
        PulseServerInfo info;
        info.error = error;
        return info;
    }
    return session->serverInfo();
}

QFuture<PulseServerInfo> PulseServerInfo::queryAsync()
{
    // Runs query on Qt's global thread pool.
    return QtConcurrent::run(&PulseServerInfo::query);
}
