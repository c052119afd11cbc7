#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Notices the PulseAudio server coming back: the server makes its socket anew when it starts, so
// a client that lost it can reconnect at once instead of waiting out a back-off. Watches the
// folder of the socket the client library would try first; a server on the network is not
// watched. Main thread.
class PulseSocketWatch : public QObject {
    Q_OBJECT

public:
    explicit PulseSocketWatch(QObject *parent = nullptr);

    // The local socket of the server this process talks to (PULSE_SERVER, else the runtime
    // folders); empty when it names a server on the network.
    static QString socketPath();
    bool isWatching() const { return !m_watcher.directories().isEmpty(); }

signals:
    // Something changed beside the socket: the server may have come back.
    void changed();

private:
    QFileSystemWatcher m_watcher;
};
