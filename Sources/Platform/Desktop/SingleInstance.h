#pragma once

#include <QObject>
#include <QString>

// The hand-over to a running copy on the same D-Bus session bus. The first launch takes a
// well-known name on the bus (the build's identifier, so the development build is an application
// of its own) and answers "Activate" by bringing its window to the front; a later launch finds the
// name taken, asks the owner to show itself and goes. What keeps a second copy off the data is the
// data folder's lock (DataFolderLock); the name only finds the window. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vornalis.Instance")

public:
    static inline const QString objectPath = QStringLiteral("/org/vornalis/Instance");
    static inline const QString interfaceName = QStringLiteral("org.vornalis.Instance");

    enum class Claim {
        // This process is the one running copy.
        first,
        // The name's owner was asked to show its window and said it did; whether it is a copy that
        // holds the data folder is for the launch to see (answeredBy).
        handedOver,
        // The name's owner did not answer (it hangs, is stopped, or is no copy of this build):
        // this launch must not end unseen.
        unanswered,
        // No session bus: nothing can be told; this process runs.
        noBus,
    };

    explicit SingleInstance(QString serviceName, QObject *parent = nullptr);
    Claim claim();
    // The process that answered a hand-over; 0 when the bus does not say.
    qint64 answeredBy() const { return m_answeredBy; }
    // Takes the name without asking its owner anything, once a copy that did not answer is gone.
    // False when it is still taken (the launch runs on without it).
    bool takeName();
    // Gives the name up: a quitting copy leaves it to the next launch, which then waits for the
    // data folder instead of being handed to a copy that is about to end.
    void release();

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Activate();

private:
    enum class Registration { taken, ownedElsewhere, failed };
    Registration registerName();

    QString m_serviceName;
    bool m_owned = false;
    qint64 m_answeredBy = 0;
};
