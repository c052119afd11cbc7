/*
 * Lets a launch learn over the session bus whether another process already owns the service name,
 * and either keep that name or ask its owner to show the window. claim and takeName both go
 * through registerName, which exports this object and then requests the name without queueing or
 * replacement; the outcome is taken, ownedElsewhere or failed. Only taken sets m_owned, which
 * takeName and release both read. After a hand-over, the answering process's id is kept for
 * answeredBy.
 */
#include "Platform/Desktop/SingleInstance.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/ApplicationActivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

// Long enough for a busy copy to answer; the later launch ends anyway.
constexpr int kActivateTimeoutMs = 5000;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

} // namespace

SingleInstance::SingleInstance(QString serviceName, QObject *parent)
    : QObject(parent), m_serviceName(std::move(serviceName))
{
}

// Exports the object first, then requests the name. A reply that is not valid means the request
// itself failed and counts as failed.
SingleInstance::Registration SingleInstance::registerName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object answers before the name is taken, so a launch that finds the name can call it.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        log(QStringLiteral("⚠️ 无法在会话总线上登记 %1: %2").arg(m_serviceName, reply.error().message()));
        return Registration::failed;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owned = true;
        return Registration::taken;
    }
    // DontQueueService means this process does not wait in line for the name, so the object it
    // exported is withdrawn again.
    bus.unregisterObject(objectPath);
    return Registration::ownedElsewhere;
}

SingleInstance::Claim SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked here because registerName dereferences bus.interface().
    if (!bus.isConnected() || !bus.interface()) {
        log(QStringLiteral("⚠️ 会话总线不可用，无法确认是否已有闻澜在运行"));
        return Claim::noBus;
    }
    const Registration registration = registerName();
    if (registration == Registration::failed)
        return Claim::noBus;
    if (registration == Registration::taken)
        return Claim::first;

    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Activate"));
    // Blocks up to kActivateTimeoutMs. A timeout also comes back as an ErrorMessage, so it ends in
    // unanswered.
    const QDBusMessage answer = bus.call(call, QDBus::Block, kActivateTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        log(QStringLiteral("⚠️ 已有一个闻澜在运行，但它没有回应: ") + answer.errorMessage());
        return Claim::unanswered;
    }
    // The sender of the answer, not the name's owner now: the owner may have changed since.
    const QDBusReply<uint> pid = bus.interface()->servicePid(answer.service());
    // 0 when the bus daemon cannot tell the sender's process id.
    m_answeredBy = pid.isValid() ? qint64(pid.value()) : 0;
    return Claim::handedOver;
}

bool SingleInstance::takeName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Owning the name already counts as success without a new request. With no bus, this returns
    // false, since m_owned is false then.
    if (m_owned || !bus.isConnected() || !bus.interface())
        return m_owned;
    const Registration registration = registerName();
    if (registration == Registration::ownedElsewhere)
        log(QStringLiteral("⚠️ 会话总线上的 %1 仍被另一个程序占着，再次启动时无法把窗口带到前面").arg(m_serviceName));
    return registration == Registration::taken;
}

void SingleInstance::release()
{
    // Only a name this object took is given up, so a second call, or a call after a hand-over,
    // does nothing.
    if (!m_owned)
        return;
    m_owned = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_serviceName);
    bus.unregisterObject(objectPath);
}

// Exported by registerObject through ExportScriptableSlots. The empty reply to this call is what a
// later launch's claim reads as handedOver.
void SingleInstance::Activate()
{
    log(QStringLiteral("又一次启动：显示已在运行的窗口"));
    ApplicationActivation::activate();
}
