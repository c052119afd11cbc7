/*
 * Starts a forking dbus-daemon, reads its address and process id from what it prints, and points
 * DBUS_SESSION_BUS_ADDRESS at it. The destructor sends it SIGTERM and restores the variable. On
 * any failure m_pid stays 0, m_failure holds a reason, and the destructor does nothing.
 */
#include "Support/PrivateSessionBus.h"

#include <QProcess>

#include <csignal>

PrivateSessionBus::PrivateSessionBus()
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1"),
                  QStringLiteral("--fork"), QStringLiteral("--nopidfile")});
    // With --fork, the launched process exits once the daemon runs, so waiting for it to finish is
    // waiting for startup.
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
        m_failure =
            QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(daemon.readAllStandardError());
        return;
    }
    const QStringList lines =
        QString::fromLocal8Bit(daemon.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool ok = false;
    // Takes the address from the first printed line and the pid from the second.
    const qint64 pid = lines.size() >= 2 ? lines.at(1).trimmed().toLongLong(&ok) : 0;
    if (!ok || pid <= 0) {
        m_failure = QStringLiteral("dbus-daemon printed no address and process id");
        return;
    }
    m_pid = pid;
    m_address = lines.at(0).trimmed();
    // An unset variable stays nullopt, so the destructor unsets it rather than setting it empty.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        m_saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_pid <= 0)
        return;
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    if (m_saved)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *m_saved);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
