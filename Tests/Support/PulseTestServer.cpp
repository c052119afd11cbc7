/*
 * Runs a private PulseAudio server for one test through a bash script and points this process's
 * PulseAudio clients at it through PULSE_SERVER. The constructor finds the script under
 * VORNALIS_SOURCE_DIR, and launch() starts it and reads the address it prints. Any failure is kept
 * in m_failure, and the server is then never marked as running. m_running guards stop(), kill(),
 * restart() and play(). The destructor stops the server and puts PULSE_SERVER back as it was.
 */
#include "Support/PulseTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

// Waits up to timeoutMs. Success means a normal exit with code 0. When `output` is given, it
// receives stdout followed by stderr, so failure messages carry the tool's own errors.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started at all.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Reaps the killed process before the QProcess goes out of scope.
        process.waitForFinished();
        return false;
    }
    if (output)
        *output =
            QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

PulseTestServer::PulseTestServer()
{
    const QString source = qEnvironmentVariable("VORNALIS_SOURCE_DIR");
    if (source.isEmpty()) {
        m_failure = QStringLiteral("VORNALIS_SOURCE_DIR is not set (run the test through ctest)");
        return;
    }
    m_script = source + QStringLiteral("/scripts/pulse-test-server");
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the PulseAudio server");
        return;
    }
    if (!launch())
        return;
    // The previous value is saved as an optional, so the destructor can tell an unset variable
    // from a set one. It is saved only after a successful launch, just before it is overwritten.
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        m_savedServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", m_server.toUtf8());
}

bool PulseTestServer::launch()
{
    QString output;
    // The script gets the temporary folder and this process's id. A non-zero exit or a hang past
    // 30 s counts as a failed start.
    if (!run(QStringLiteral("bash"),
             {m_script, QStringLiteral("start"), m_dir.path(), QString::number(QCoreApplication::applicationPid())},
             &output)) {
        m_failure = QStringLiteral("PulseAudio could not start: ") + output.trimmed();
        return false;
    }
    QString server;
    // The last line starting with "PULSE_SERVER=" wins. mid(13) drops that 13-character prefix, so
    // "PULSE_SERVER=x \r" gives "x".
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("PULSE_SERVER=")))
            server = line.mid(13).trimmed();
    }
    if (server.isEmpty()) {
        m_failure = QStringLiteral("PulseAudio test server printed no address: ") + output.trimmed();
        return false;
    }
    m_server = server;
    m_running = true;
    return true;
}

void PulseTestServer::kill()
{
    if (!m_running)
        return;
    QFile pidFile(m_dir.filePath(QStringLiteral("server.pid")));
    bool ok = false;
    // Reads the pid from server.pid in the temporary folder. An unreadable or non-numeric file
    // leaves ok false, so no signal is sent, yet the server is still marked as ended.
    const qint64 pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong(&ok) : 0;
    // Polls with signal 0 at most 100 times at 20 ms, about 2 s, so a following restart() meets a
    // server that has already gone, unless it outlived the wait.
    if (ok && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        // Gone once it no longer answers to signals.
        for (int i = 0; i < 100 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i)
            QThread::msleep(20);
    }
    m_running = false;
}

bool PulseTestServer::restart()
{
    // Returns false without launching while the server still runs; it relaunches only after stop()
    // or kill().
    return !m_running && launch();
}

PulseTestServer::~PulseTestServer()
{
    // Stops first, so the server is ended before PULSE_SERVER stops pointing at it.
    stop();
    if (m_savedServer)
        qputenv("PULSE_SERVER", *m_savedServer);
    else
        qunsetenv("PULSE_SERVER");
}

void PulseTestServer::stop()
{
    if (!m_running)
        return;
    // The script's result is ignored; the server counts as stopped either way.
    run(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir.path()});
    m_running = false;
}

bool PulseTestServer::play(const QString &file, const QString &sink)
{
    // Returns false without starting paplay when no server runs. paplay is given the default 30 s
    // to finish.
    return m_running && run(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, file});
}

QString PulseTestServer::speechFile(const QString &folder, const QString &text)
{
    // Always the same file name, so a second call with the same folder overwrites the first
    // sentence.
    QString path = folder + QStringLiteral("/speech.wav");
    if (!run(QStringLiteral("flite"),
             {QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-t"), text, QStringLiteral("-o"), path})
        || !QFile::exists(path))
        return {};
    return path;
}
