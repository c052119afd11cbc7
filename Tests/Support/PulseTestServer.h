#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A private PulseAudio server for one test, started with scripts/pulse-test-server and ended by
// its process id when the object goes. While it runs, PULSE_SERVER points this process at it.
//   outputSink: the default output; what plays there reaches the computer-audio capture.
//   roomSink:   plays into the default source, the fake microphone.
class PulseTestServer {
public:
    static inline const QString outputSink = QStringLiteral("vornalis_out");
    static inline const QString roomSink = QStringLiteral("vornalis_mic_in");
    static inline const QString microphoneDescription = QStringLiteral("VornalisMicrophone");

    PulseTestServer();
    ~PulseTestServer();

    PulseTestServer(const PulseTestServer &) = delete;
    PulseTestServer &operator=(const PulseTestServer &) = delete;

    bool isRunning() const { return m_running; }
    // Why the server could not start, for QSKIP.
    QString failure() const { return m_failure; }

    // Ends the server now (the sound service going away).
    void stop();
    // Ends it as a crash does (SIGKILL): the socket file stays behind.
    void kill();
    // Starts it again in the same folder, on the same socket, after stop() or kill().
    bool restart();

    // Plays a sound file into a sink and waits until it has been played.
    bool play(const QString &file, const QString &sink);

    // A spoken English sentence made with flite, written into `folder`; empty when flite fails.
    static QString speechFile(const QString &folder, const QString &text);

private:
    bool launch();

    QTemporaryDir m_dir;
    QString m_server;
    QString m_script;
    bool m_running = false;
    QString m_failure;
    std::optional<QByteArray> m_savedServer;
};
