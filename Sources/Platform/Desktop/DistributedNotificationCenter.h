#pragma once

#include "Platform/Core/FreedMemory.h"
#include "Platform/Desktop/DistributedNotification.h"

#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// Notifications between processes of the user, over the D-Bus session bus: any process may emit
// the signal org.vornalis.Automation.Notify(s name, a{sv} values), on any object path, and every
// observer of that name in this process hears it. Values may also come as a{ss}. Observers run
// on the main thread and are never removed.
class DistributedNotificationCenter : public QObject {
    Q_OBJECT

public:
    static inline const QString interfaceName = QStringLiteral("org.vornalis.Automation");
    static inline const QString signalName = QStringLiteral("Notify");
    static inline const QString objectPath = QStringLiteral("/org/vornalis/Automation");

    using Observer = std::function<void(const DistributedNotification &)>;

    // The process's centre on the session bus; made on the main thread at first use.
    static DistributedNotificationCenter &defaultCenter();

    // Starts listening on the bus with the first observer. False when the bus cannot be reached
    // (the observer is kept for notifications dispatched in process).
    bool addObserver(const QString &name, Observer observer);

    // Hands a notification to the observers of its name, as if it had come over the bus.
    void dispatch(const DistributedNotification &notification);

    // Emits a notification on the session bus; false when it could not be sent.
    static bool post(const QString &name, const QMap<QString, QString> &values);

    // How the pages a flood of notifications leaves go back to the system; tests count the calls.
    void setReleaseFreedMemory(std::function<void()> release);

private slots:
    void receive(const QDBusMessage &message);

private:
    DistributedNotificationCenter() = default;
    bool listen();
    void scheduleRelease();

    std::vector<std::pair<QString, Observer>> m_observers;
    bool m_listening = false;
    // A flood of notifications leaves the heap's pages behind: handed back once per many.
    int m_sinceRelease = 0;
    bool m_releasePending = false;
    std::function<void()> m_releaseFreedMemory = &FreedMemory::releaseInBackground;
};
