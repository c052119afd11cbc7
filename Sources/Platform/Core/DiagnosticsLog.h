#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The one in-memory log of the application, written from any thread. Keeps the newest 200 lines,
// each "[HH:mm:ss.SSS] message" in local time, and mirrors every message to the system log.
class DiagnosticsLog {
public:
    static constexpr int capacity = 200;

    // The shared instance, created on first use and never destroyed.
    static DiagnosticsLog &shared();

    // A separate log; tests use their own.
    DiagnosticsLog() = default;
    DiagnosticsLog(const DiagnosticsLog &) = delete;
    DiagnosticsLog &operator=(const DiagnosticsLog &) = delete;

    void log(const QString &message);
    // The newest lines up to `count`, oldest first.
    QStringList recentLines(int count) const;

private:
    mutable QMutex m_lock; // guards m_lines only
    QStringList m_lines;
};
