/*
 * Runs the development build in a throwaway world and drives it from the test. The constructor
 * builds that world step by step: a home and settings file under the test root, a private session
 * bus, a PulseAudio server, an Xvfb display and, optionally, a window manager. It then starts the
 * application and waits for its first log line. Commands reach the application as D-Bus signals,
 * sent either through gdbus or over a direct QDBusConnection. Its standard error is split into
 * timestamped messages in m_messages, and waitForLog's `from` indexes that list. Windows are found
 * and driven with xdotool on the same display. The destructor ends the application first, then the
 * display, the audio server and the bus.
 */
#include "Support/EndToEndApp.h"

#include "Platform/Desktop/DistributedNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>

// When VORNALIS_BINARY_DIR is unset, the path becomes "/Sources/vornalis-dev", and the constructor
// then fails on the executable check.
QString EndToEndApp::executable()
{
    return qEnvironmentVariable("VORNALIS_BINARY_DIR") + QStringLiteral("/Sources/vornalis-dev");
}

// Each step that fails sets m_failure and returns at once, so m_bus and m_pulse can stay null.
// Callers must check failure() before anything else.
EndToEndApp::EndToEndApp(const Options &options)
{
    const bool onboardingSeen = options.onboardingSeen;
    // The build is checked before anything is created, so a missing build costs no bus, server or
    // display.
    if (!QFileInfo(executable()).isExecutable()) {
        m_failure = QStringLiteral("no development build at ") + executable() + QStringLiteral(" (scripts/build)");
        return;
    }
    // The same folder becomes HOME for the application and for the window manager.
    const QString home = m_environment.root() + QStringLiteral("/home");
    QDir().mkpath(home);
    // A development build keeps its settings under its own organisation.
    const QString settingsFolder = m_environment.root() + QStringLiteral("/config/Vornalis-Dev");
    QDir().mkpath(settingsFolder);
    QFile settings(settingsFolder + QStringLiteral("/Vornalis.conf"));
    // automationEnabled is written in both cases; the onboarding entry is written only when the
    // onboarding should count as seen.
    const QByteArray contents = onboardingSeen ? "[General]\nautomationEnabled=true\nonboardingVersion=2\n"
                                               : "[General]\nautomationEnabled=true\n";
    // write() answers -1 on error, so a failed open or write both end the setup.
    if (!settings.open(QIODevice::WriteOnly) || settings.write(contents) < 0) {
        m_failure = QStringLiteral("settings file not written");
        return;
    }
    settings.close();

    // The bus and the audio server come before the display and the application; the destructor
    // releases them last.
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning()) {
        m_failure = m_bus->failure();
        return;
    }
    m_pulse = std::make_unique<PulseTestServer>();
    if (!m_pulse->isRunning()) {
        m_failure = m_pulse->failure();
        return;
    }

    // Xvfb names its display on the descriptor given.
    m_display.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Started only means the process exists; the display number arrives later on standard output.
    if (!m_display.waitForStarted(10000)) {
        m_failure = QStringLiteral("Xvfb did not start");
        return;
    }
    // Polls for up to about 10 s (100 × 100 ms) and stops as soon as anything is read. For
    // example, "99\n" becomes ":99".
    for (int i = 0; i < 100 && m_displayName.isEmpty(); ++i) {
        m_display.waitForReadyRead(100);
        const QString number = QString::fromLatin1(m_display.readAllStandardOutput()).trimmed();
        if (!number.isEmpty())
            m_displayName = QLatin1Char(':') + number;
    }
    if (m_displayName.isEmpty()) {
        m_failure = QStringLiteral("Xvfb named no display");
        return;
    }
    // The window manager needs the display name, so it can only start here.
    if (options.windowManager && !startWindowManager()) {
        m_failure = QStringLiteral("openbox did not take the display");
        return;
    }

    // The environment inherits this process's. HOME and DISPLAY point into the private world;
    // WAYLAND_DISPLAY is removed and xcb is forced, so Qt draws on Xvfb and not on a host session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VORNALIS_LOG_STDERR"), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_app.setProcessEnvironment(environment);
    // Standard output goes straight to the test's output, and standard error stays readable.
    // Making it the read channel lets waitForReadyRead wake on log lines.
    m_app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_app.setReadChannel(QProcess::StandardError);
    // Empty on success, which is what failure() reports.
    m_failure = startApp();
}

// `from` is taken before the start, so on a relaunch an old log line cannot count as this start's
// first. The pattern "." matches any non-empty message.
QString EndToEndApp::startApp()
{
    const int from = int(m_messages.size());
    m_app.start(executable(), {});
    if (!m_app.waitForStarted(10000))
        return QStringLiteral("the application did not start");
    // Ready once the window is up and the hooks listen: an unknown command is answered by nothing,
    // so wait for the start-up line of the log instead.
    if (!waitForLog(QStringLiteral("."), 20000, from).hasMatch())
        return QStringLiteral("the application wrote no log line");
    return {};
}

bool EndToEndApp::relaunch()
{
    // A copy still running is left alone and nothing new is started.
    if (m_app.state() != QProcess::NotRunning)
        return false;
    const QString failure = startApp();
    if (!failure.isEmpty())
        qWarning() << failure;
    return failure.isEmpty();
}

// The copy takes m_app's environment, so it shares the home and display. Its standard error is not
// parsed; the caller reads it from the returned process.
std::unique_ptr<QProcess> EndToEndApp::launchBeside(const QString &busAddress)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_app.processEnvironment();
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    process->setProcessEnvironment(environment);
    process->setReadChannel(QProcess::StandardError);
    process->start(executable(), {});
    if (!process->waitForStarted(10000))
        return nullptr;
    return process;
}

namespace {

// Sends SIGTERM and waits 5 s. If the process has not ended, it is killed and given 3 s more.
void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

// The application is ended before the display, and both before the audio server and the bus. The
// window manager and the test environment go afterwards, as members.
EndToEndApp::~EndToEndApp()
{
    end(m_app);
    end(m_display);
    m_pulse.reset();
    m_bus.reset();
}

bool EndToEndApp::startWindowManager()
{
    // The window manager gets the same display and home as the application.
    return m_windowManager.start(m_displayName, m_environment.root() + QStringLiteral("/home"));
}

// These paths are built from the test root and not asked of the application, so they must match
// where the development build writes under the XDG folders.
QString EndToEndApp::dataRoot() const
{
    return m_environment.root() + QStringLiteral("/data/Vornalis-Dev");
}

QString EndToEndApp::runtimeFolder() const
{
    return m_environment.root() + QStringLiteral("/runtime");
}

QString EndToEndApp::rawRecordingsFolder() const
{
    return m_environment.root() + QStringLiteral("/cache/Vornalis-Dev/raw-recordings");
}

bool EndToEndApp::post(const QString &command, QMap<QString, QString> values)
{
    return postNamed(QStringLiteral("vornalis.dev.") + command, std::move(values));
}

// The target defaults to this application's pid. Backslashes are doubled before quotes are
// escaped, so the quotes' own backslashes stay single: it's becomes 'it\'s'. Each entry is a
// string variant in GVariant text form. Keys and `name` are not escaped.
bool EndToEndApp::postNamed(const QString &name, QMap<QString, QString> values)
{
    if (!values.contains(QStringLiteral("target")))
        values.insert(QStringLiteral("target"), QString::number(pid()));
    QStringList entries;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QString value = it.value();
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        entries << QStringLiteral("'%1': <'%2'>").arg(it.key(), value);
    }
    QProcess gdbus;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    gdbus.setProcessEnvironment(environment);
    gdbus.start(
        QStringLiteral("gdbus"),
        {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
         DistributedNotificationCenter::objectPath, QStringLiteral("--signal"),
         DistributedNotificationCenter::interfaceName + QLatin1Char('.') + DistributedNotificationCenter::signalName,
         QLatin1Char('\'') + name + QLatin1Char('\''),
         QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}')});
    // True only when gdbus exits normally with status 0 within 10 s.
    return gdbus.waitForFinished(10000) && gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0;
}

// A named connection of its own carries the flood. Every signal is built once: the target pid goes
// in first, so a "target" in `values` replaces it.
qint64 EndToEndApp::flood(const QList<QPair<QString, QMap<QString, QString>>> &commands, double seconds,
                          qint64 perSecond)
{
    const QString connection = QStringLiteral("vornalis-flood");
    qint64 sent = 0;
    {
        // The connection object lives only in this block, so it is gone before disconnectFromBus
        // releases the name.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), connection);
        if (!bus.isConnected())
            return 0;
        QList<QDBusMessage> messages;
        for (const auto &[command, values] : commands) {
            QVariantMap map;
            map.insert(QStringLiteral("target"), QString::number(pid()));
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                map.insert(it.key(), it.value());
            QDBusMessage signal = QDBusMessage::createSignal(DistributedNotificationCenter::objectPath,
                                                             DistributedNotificationCenter::interfaceName,
                                                             DistributedNotificationCenter::signalName);
            signal << QStringLiteral("vornalis.dev.") + command << map;
            messages << signal;
        }
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        QElapsedTimer clock;
        clock.start();
        // The rate is checked once per batch of 200. With perSecond 1000 and 400 ms gone, at most
        // 400 may have been sent; at 600 it sleeps until 600 ms have passed.
        while (clock.elapsed() < qint64(seconds * 1000)) {
            // At most `perSecond`: a faster sender only measures the bus.
            while (sent > clock.elapsed() * perSecond / 1000)
                QThread::msleep(1);
            for (int i = 0; i < 200; ++i) {
                // Commands are sent in turn by `sent` modulo their count, so `commands` must not
                // be empty.
                bus.send(messages.at(int(sent % messages.size())));
                ++sent;
            }
            // A call returns once everything sent before it has reached the bus.
            bus.call(ping);
        }
    }
    QDBusConnection::disconnectFromBus(connection);
    // The count includes the whole last batch, even if it went out after `seconds` ran out.
    return sent;
}

double EndToEndApp::residentMB() const
{
    // pid() is 0 once the application has ended, which gives -1. A line "VmRSS:  204800 kB" gives
    // 204800 / 1024 = 200 MB.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (pid() <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

bool EndToEndApp::quit()
{
    // An application that has already ended is not quit again; the answer is then false.
    if (m_app.state() == QProcess::NotRunning)
        return false;
    m_app.terminate();
    const bool ended = m_app.waitForFinished(20000);
    // Reads the log after the wait, so the last lines written while quitting reach m_messages.
    readLog();
    if (!ended)
        qWarning() << "the application did not end within 20 s of SIGTERM";
    else if (m_app.exitStatus() != QProcess::NormalExit || m_app.exitCode() != 0)
        qWarning() << "the application ended with" << (m_app.exitStatus() == QProcess::CrashExit ? "a crash" : "status")
                   << m_app.exitCode();
    return ended && m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
}

// Nothing is sent to the application. Qt's waitForFinished answers false when the process had
// already finished before the call, so this does too.
bool EndToEndApp::waitForExit(int timeoutMs)
{
    const bool ended = m_app.waitForFinished(timeoutMs);
    readLog();
    return ended && m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
}

// This copy is a local QProcess, not m_app. Its standard error is read only after it ends, and a
// copy still running at the timeout is ended with end().
std::optional<QString> EndToEndApp::launchAgain(int timeoutMs)
{
    QProcess again;
    again.setProcessEnvironment(m_app.processEnvironment());
    again.start(executable(), {});
    if (!again.waitForStarted(10000))
        return std::nullopt;
    const bool ended = again.waitForFinished(timeoutMs);
    if (!ended) {
        end(again);
        return std::nullopt;
    }
    if (again.exitStatus() != QProcess::NormalExit || again.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(again.readAllStandardError());
}

// m_pending keeps a trailing partial line between calls, so a line split across two reads is
// joined before it is parsed.
void EndToEndApp::readLog()
{
    m_pending += m_app.readAllStandardError();
    int newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(newline));
        m_pending.remove(0, newline + 1);
        // "[HH:mm:ss.SSS] message"; Qt's own warnings go through as they are.
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] "));
        const QRegularExpressionMatch match = stamp.match(line);
        if (match.hasMatch())
            m_messages.append(line.mid(match.capturedLength()));
        else
            qInfo().noquote() << "app:" << line;
    }
}

QStringList EndToEndApp::messages()
{
    readLog();
    return m_messages;
}

// `next` survives each poll, so every message is tested once. The deadline is checked only after a
// scan, so a match already read wins even with a zero timeout.
QRegularExpressionMatch EndToEndApp::waitForLog(const QString &pattern, int timeoutMs, int from)
{
    const QRegularExpression expression(pattern);
    QDeadlineTimer deadline(timeoutMs);
    int next = from;
    while (true) {
        readLog();
        for (; next < m_messages.size(); ++next) {
            QRegularExpressionMatch match = expression.match(m_messages.at(next));
            if (match.hasMatch())
                return match;
        }
        // An ended application can write nothing more, so the wait stops early.
        if (deadline.hasExpired() || m_app.state() == QProcess::NotRunning)
            return {};
        m_app.waitForReadyRead(100);
    }
}

QList<QJsonObject> EndToEndApp::savedConversations() const
{
    QList<QJsonObject> records;
    const QDir folder(dataRoot() + QStringLiteral("/sessions"));
    // Sorted by modification time, reversed: oldest first, newest last. An unreadable file is
    // skipped, and invalid JSON gives an empty object.
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile json(file.filePath());
        if (json.open(QIODevice::ReadOnly))
            records.append(QJsonDocument::fromJson(json.readAll()).object());
    }
    return records;
}

QJsonArray EndToEndApp::savedVocabulary() const
{
    QFile file(dataRoot() + QStringLiteral("/vocab.json"));
    // A missing file and a document that is not an array both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Polls every 200 ms and looks only at the newest file. A record without "inProgress" counts as
// finished, since toBool() defaults to false.
QJsonObject EndToEndApp::finishedConversation(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QList<QJsonObject> records = savedConversations();
        if (!records.isEmpty() && !records.last().value(QStringLiteral("inProgress")).toBool())
            return records.last();
        QTest::qWait(200);
    }
    return {};
}

std::optional<QString> EndToEndApp::onDisplay(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DISPLAY is the only change to this process's environment.
    environment.insert(QStringLiteral("DISPLAY"), display());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A 15 s limit per program; the output comes back trimmed.
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> EndToEndApp::xdotool(const QStringList &arguments)
{
    return onDisplay(QStringLiteral("xdotool"), arguments);
}

QString EndToEndApp::windowNamed(const QString &title)
{
    // A search that ends with an X error (a window closing meanwhile, such as a save panel that
    // was just answered) is made again until the time is up.
    const QDeadlineTimer deadline(15000);
    // --sync makes xdotool wait for a match itself, within onDisplay's 15 s, so one search can use
    // the whole deadline. Since the title is anchored as a regular expression, its special
    // characters act as regex syntax.
    do {
        const std::optional<QString> found =
            xdotool({"search", "--sync", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
        if (found && !found->isEmpty())
            return found->section(QLatin1Char('\n'), 0, 0);
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return {};
}

QImage EndToEndApp::snapshot(const QString &name)
{
    const QString path = root() + QLatin1Char('/') + name + QStringLiteral(".png");
    // The count is taken before posting, so an earlier snapshot's log line cannot be taken for
    // this one's.
    const int from = messages().size();
    if (!post(QStringLiteral("snapshot"), {{"width", "520"}, {"height", "640"}, {"path", path}}))
        return {};
    // Waits up to 30 s for the application's snapshot log line.
    if (!waitForLog(QStringLiteral("^快照已保存"), 30000, from).hasMatch())
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QImage EndToEndApp::snapshotWhen(const QString &name, const std::function<bool(const QImage &)> &ready, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QImage image;
    // Each try overwrites the same file. At least one try is made even with a zero timeout, and
    // the last image, possibly null, comes back when none is ready.
    do {
        image = snapshot(name);
        if (!image.isNull() && ready(image))
            return image;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return image;
}

QStringList EndToEndApp::shownWindows()
{
    // Searches by pid, so only this application's windows are listed; a failed search gives an
    // empty list.
    const std::optional<QString> found = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid())});
    return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QString EndToEndApp::waitForMenu(const QStringList &before, int entries, int timeoutMs)
{
    // The pointer is still where it clicked, on the screen's own coordinates (a window manager's
    // frame moves a window's origin, not a menu's).
    const QMap<QString, int> pointer = shellValues({"getmouselocation", "--shell"});
    // If the pointer query fails, the missing keys read as 0 and the point is (0, 0).
    const QPoint clicked(pointer.value(QStringLiteral("X")), pointer.value(QStringLiteral("Y")));
    QDeadlineTimer deadline(timeoutMs);
    do {
        for (const QString &shown : shownWindows()) {
            if (before.contains(shown))
                continue;
            const QRect menu = windowGeometry(shown);
            // The menu's top must lie 0–60 px below the pointer, the pointer must fall within its
            // width, and it must allow 18 px per entry: 3 entries need at least 54 px.
            const bool below = menu.top() >= clicked.y() && menu.top() <= clicked.y() + 60;
            if (below && menu.left() <= clicked.x() && clicked.x() <= menu.right() && menu.height() >= entries * 18)
                return shown;
        }
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return {};
}

bool EndToEndApp::chooseMenuEntry(const QString &menu, int entry, int entries)
{
    const QRect shown = windowGeometry(menu);
    if (shown.isEmpty() || entry < 1 || entry > entries)
        return false;
    // The entries share the menu's height; the middle of one is well inside it.
    const int y = shown.top() + shown.height() * (2 * entry - 1) / (2 * entries);
    return xdotool({"mousemove", QString::number(shown.center().x()), QString::number(y), "click", "1"}).has_value();
}

bool EndToEndApp::isShown(const QString &title)
{
    // Without --sync this answers at once.
    const std::optional<QString> found =
        xdotool({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
    return found && !found->isEmpty();
}

QMap<QString, int> EndToEndApp::shellValues(const QStringList &arguments)
{
    QMap<QString, int> values;
    const std::optional<QString> shell = xdotool(arguments);
    // Each line is split at its first '='. A value that is not a number becomes 0 through toInt().
    for (const QString &line : shell.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return values;
}

QRect EndToEndApp::windowGeometry(const QString &window)
{
    const QMap<QString, int> values = shellValues({"getwindowgeometry", "--shell", window});
    if (values.isEmpty())
        return {};
    // Keys missing from the output read as 0.
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
            values.value(QStringLiteral("HEIGHT"))};
}

bool EndToEndApp::click(const QString &window, QPoint at)
{
    // `at` is relative to the window; xdotool moves the pointer there and then clicks.
    return xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"})
        .has_value();
}

bool EndToEndApp::keys(const QString &window, const QStringList &keys)
{
    // Keys are sent only once the focus took, with 80 ms between them.
    return xdotool({"windowfocus", "--sync", window}) && xdotool(QStringList{"key", "--delay", "80"} + keys);
}

bool EndToEndApp::type(const QString &text)
{
    // One character of 128 or above makes the whole text use the slow pace.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
    const QString delay = QString::number(plain ? 30 : 400);
    const bool typed = xdotool({QStringLiteral("type"), QStringLiteral("--delay"), delay, text}).has_value();
    QTest::qWait(plain ? 100 : 500);
    return typed;
}

QImage EndToEndApp::screenshot(const QString &path)
{
    // The old file is removed first, so an image read back at this path comes from this call.
    QFile::remove(path);
    if (!onDisplay(QStringLiteral("scrot"), {QStringLiteral("--overwrite"), path}))
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}
