#pragma once

#include <QObject>
#include <QString>

// One running copy of the application per user session. The first launch takes a well-known
// name on the D-Bus session bus (the build's identifier, so the development build is an
// application of its own) and answers "Activate" by bringing its window to the front; a later
// launch finds the name taken, asks the owner to show itself and goes. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vornalis.Instance")

public:
    static inline const QString objectPath = QStringLiteral("/org/vornalis/Instance");
    static inline const QString interfaceName = QStringLiteral("org.vornalis.Instance");

    enum class Claim {
        // This process is the one running copy.
        first,
        // Another copy runs and was asked to show its window: this one ends.
        handedOver,
        // No session bus: nothing can be told; this process runs.
        noBus,
    };

    explicit SingleInstance(QString serviceName, QObject *parent = nullptr);
    Claim claim();

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Activate();

private:
    QString m_serviceName;
};
