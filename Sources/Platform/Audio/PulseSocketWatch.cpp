/*
 * Works out the path of the PulseAudio server's local socket from the environment and watches the
 * folder that holds it. It emits changed whenever an entry there appears, goes away or changes. A
 * server reached any other way gives no path and therefore no watch.
 */
#include "Platform/Audio/PulseSocketWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

PulseSocketWatch::PulseSocketWatch(QObject *parent) : QObject(parent)
{
    const QString socket = socketPath();
    if (socket.isEmpty())
        return;
    const QString folder = QFileInfo(socket).absolutePath();
    // The folder is watched rather than the socket, so a socket created or removed later is still
    // seen; if the folder does not exist, nothing is watched.
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PulseSocketWatch::changed);
}

QString PulseSocketWatch::socketPath()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER").trimmed();
    if (!server.isEmpty()) {
        // A list of servers: the first is tried first.
        const QString first = server.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        // For example, "unix:/a/native tcp:host" gives "/a/native", while a first server named by
        // host gives an empty path.
        if (first.startsWith(QLatin1String("unix:")))
            return first.mid(5);
        return first.startsWith(QLatin1Char('/')) ? first : QString();
    }
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    // Without PULSE_SERVER, the server's runtime folder comes next, then the user's runtime
    // folder.
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("native"));
    const QString user = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!user.isEmpty())
        return QDir(user).filePath(QStringLiteral("pulse/native"));
    return {};
}
