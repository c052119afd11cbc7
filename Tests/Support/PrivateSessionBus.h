#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A private D-Bus session bus for one test process, started with dbus-daemon and ended by its
// process id when the object goes. While it runs, DBUS_SESSION_BUS_ADDRESS points at it; make it
// before the first use of the session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return m_pid > 0; }
    QString address() const { return m_address; }
    QString failure() const { return m_failure; }

private:
    qint64 m_pid = 0;
    QString m_address;
    QString m_failure;
    std::optional<QByteArray> m_saved;
};
