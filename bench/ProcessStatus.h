#pragma once

#include <QByteArray>
#include <QFile>

// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), in MB.
inline double processStatusMB(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
