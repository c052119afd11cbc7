#include "Platform/Desktop/DistributedNotificationCenter.h"

#include "Platform/Core/FreedMemory.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QTimer>

namespace {

constexpr int kReleaseEvery = 10000;

// The values of a{sv} or a{ss}; anything else gives none. Variants are unwrapped so that a
// string stays a string and every other type stays something else.
QVariantMap valuesOf(const QVariant &argument)
{
    QVariantMap values;
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        return values;
    const auto dbus = argument.value<QDBusArgument>();
    const QString signature = dbus.currentSignature();
    if (signature != QLatin1String("a{sv}") && signature != QLatin1String("a{ss}"))
        return values;
    const bool variants = signature == QLatin1String("a{sv}");
    dbus.beginMap();
    while (!dbus.atEnd()) {
        QString key;
        dbus.beginMapEntry();
        dbus >> key;
        if (variants) {
            QDBusVariant value;
            dbus >> value;
            QVariant inner = value.variant();
            // A nested container stays a marker of its type, never a string.
            if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
                inner = QVariant::fromValue(QVariantList{});
            values.insert(key, inner);
        } else {
            QString value;
            dbus >> value;
            values.insert(key, value);
        }
        dbus.endMapEntry();
    }
    dbus.endMap();
    return values;
}

} // namespace

DistributedNotificationCenter &DistributedNotificationCenter::defaultCenter()
{
    static auto *center = new DistributedNotificationCenter;
    return *center;
}

bool DistributedNotificationCenter::addObserver(const QString &name, Observer observer)
{
    m_observers.emplace_back(name, std::move(observer));
    return listen();
}

bool DistributedNotificationCenter::listen()
{
    if (m_listening)
        return true;
    // Empty service and path: any sender, any object.
    m_listening = QDBusConnection::sessionBus().connect(QString(), QString(), interfaceName, signalName, this,
                                                        SLOT(receive(QDBusMessage)));
    return m_listening;
}

void DistributedNotificationCenter::receive(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.first().metaType() != QMetaType::fromType<QString>())
        return;
    // Every message of a flood was a few allocations: once many have come and gone, their pages
    // go back to the system (at most once a second, and once more after the flood's last message).
    if (++m_sinceRelease >= kReleaseEvery && !m_releasePending)
        scheduleRelease();
    DistributedNotification notification;
    notification.name = arguments.first().toString();
    if (arguments.size() > 1)
        notification.userInfo = valuesOf(arguments.at(1));
    dispatch(notification);
}

void DistributedNotificationCenter::setReleaseFreedMemory(std::function<void()> release)
{
    m_releaseFreedMemory = std::move(release);
}

void DistributedNotificationCenter::scheduleRelease()
{
    m_releasePending = true;
    QTimer::singleShot(1000, this, [this] {
        // A quiet second: the flood is over and its last pages went back already.
        m_releasePending = m_sinceRelease > 0;
        if (!m_releasePending)
            return;
        m_sinceRelease = 0;
        if (m_releaseFreedMemory)
            m_releaseFreedMemory();
        // Watched one second more: what the flood's last messages leave is freed after them.
        scheduleRelease();
    });
}

void DistributedNotificationCenter::dispatch(const DistributedNotification &notification)
{
    // An observer may add observers; the list is walked by index.
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        if (m_observers[i].first == notification.name) {
            const Observer observer = m_observers[i].second;
            observer(notification);
        }
    }
}

bool DistributedNotificationCenter::post(const QString &name, const QMap<QString, QString> &values)
{
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, interfaceName, signalName);
    QVariantMap map;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        map.insert(it.key(), it.value());
    signal << name << map;
    return QDBusConnection::sessionBus().send(signal);
}
