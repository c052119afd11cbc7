#pragma once

#include "Support/PrivateSessionBus.h"
#include "Support/PulseTestServer.h"
#include "Support/TestEnvironment.h"
#include "Support/WindowManager.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The real application, a development build, in a world of its own: a temporary home and XDG
// folders with "automationEnabled" set, a virtual X display, a private D-Bus session and a
// private PulseAudio server with null sinks. Commands go over the bus as another process posts
// them; the log is read from the application's standard error. Everything it started is ended
// by process id when the object goes, also when a test fails half-way.
class EndToEndApp {
public:
    // The development build that the end-to-end fixture made.
    static QString executable();

    struct Options {
        // The onboarding counts as closed once, so the window is not covered by it.
        bool onboardingSeen = true;
        // A small window manager (openbox) places, stacks and focuses the windows as on a desktop.
        bool windowManager = false;
    };

    explicit EndToEndApp(bool onboardingSeen = true) : EndToEndApp(Options{onboardingSeen, false}) {}
    explicit EndToEndApp(const Options &options);
    ~EndToEndApp();

    EndToEndApp(const EndToEndApp &) = delete;
    EndToEndApp &operator=(const EndToEndApp &) = delete;

    // Empty when everything runs; otherwise why not, for QSKIP or QFAIL.
    QString failure() const { return m_failure; }
    qint64 pid() const { return m_app.processId(); }
    PulseTestServer &pulse() { return *m_pulse; }
    // The virtual X display the application shows on (":N").
    QString display() const { return m_displayName; }
    QString root() const { return m_environment.root(); }
    QString dataRoot() const;
    // The application's private runtime folder (the feedback report).
    QString runtimeFolder() const;
    // Where the application keeps raw recordings while a conversation runs.
    QString rawRecordingsFolder() const;

    // Posts "vornalis.dev." + command with string values, aimed at this application unless
    // `values` names another "target".
    bool post(const QString &command, QMap<QString, QString> values = {});
    // The same with the whole notification name.
    bool postNamed(const QString &name, QMap<QString, QString> values = {});
    // A flood: the commands in turn, aimed at this application, for `seconds`, at most
    // `perSecond` of them a second. Answers how many were delivered to the bus.
    qint64 flood(const QList<QPair<QString, QMap<QString, QString>>> &commands, double seconds, qint64 perSecond);
    // The application's resident memory in MB; -1 when it is not running.
    double residentMB() const;

    // Waits until a log message matches `pattern`, looking at messages after `from` (an index
    // into messages()); an invalid match when it did not come in time.
    QRegularExpressionMatch waitForLog(const QString &pattern, int timeoutMs = 30000, int from = 0);
    QStringList messages();

    // Runs a program on the application's display; its output, or nothing when it failed.
    std::optional<QString> onDisplay(const QString &program, const QStringList &arguments);
    std::optional<QString> xdotool(const QStringList &arguments);
    // The first visible window titled exactly `title`, once it is there; empty when none came.
    QString windowNamed(const QString &title);
    // Whether a window titled exactly `title` is shown now (no waiting).
    bool isShown(const QString &title);
    // Where a window is on the screen, frame left out.
    QRect windowGeometry(const QString &window);
    // A click of the left button at `at` in `window`'s coordinates.
    bool click(const QString &window, QPoint at);
    // Keys as a person types them, into `window` given the keyboard focus first.
    bool keys(const QString &window, const QStringList &keys);
    // Text typed into the focused field. xdotool types a character missing from the keymap by
    // remapping a spare key for a moment; the application must read that mapping before the next
    // character changes it, or the character is lost.
    bool type(const QString &text);
    // The whole screen as it is shown now, saved as `path` (scrot); a null image when it failed.
    QImage screenshot(const QString &path);
    // The main window as it is drawn now (520 × 640 content), through the snapshot command,
    // saved as <root>/<name>.png; a null image when no snapshot came.
    QImage snapshot(const QString &name);
    // Snapshots taken until one shows what `ready` looks for (a view drawn, a pixel changed);
    // that one, or the last taken when none did in time. A step waits for the state it needs,
    // not for a time, so a busy machine only makes it slower.
    QImage snapshotWhen(const QString &name, const std::function<bool(const QImage &)> &ready, int timeoutMs = 60000);
    // Windows of the application shown now (popup menus too), as xdotool names them.
    QStringList shownWindows();
    // Waits until the menu that the last click opened is shown: a window not in `before` that
    // hangs from the pointer and is tall enough for `entries` entries. Its name, or empty when none
    // came in time. Another window that opens meanwhile (a tooltip) does not count: keys sent
    // before the menu is up go to the window below it.
    QString waitForMenu(const QStringList &before, int entries, int timeoutMs = 60000);
    // Clicks entry `entry` (from 1) of the shown `menu` of `entries` entries. Keys would reach the
    // window below while the menu has not yet taken the keyboard; a click lands on the menu itself.
    bool chooseMenuEntry(const QString &menu, int entry, int entries);

    // Ends the application as the desktop does, with SIGTERM; true when it then exits on its own
    // with status 0 (a crash while quitting fails).
    bool quit();
    // True when the application ends by itself within `timeoutMs` with status 0 (the user quit).
    bool waitForExit(int timeoutMs = 20000);

    // The same executable launched once more in the same world (bus, display, home), as a user
    // would start it again. What it wrote to standard error when it ended within `timeoutMs`
    // with status 0; nothing when it failed or still ran (it is then ended by its process id).
    std::optional<QString> launchAgain(int timeoutMs = 20000);

    // The application started again in the same world once it has ended, as a user starts it
    // the next day; false when it wrote no log line in time.
    bool relaunch();
    // Another copy started in the same world and left running; its log is its standard error.
    // `busAddress` puts it on another session bus (another desktop session of the same user);
    // empty keeps this one's. Nothing when it did not start.
    std::unique_ptr<QProcess> launchBeside(const QString &busAddress = {});

    // The saved conversations, newest file last.
    QList<QJsonObject> savedConversations() const;
    // The entries of the saved vocabulary book.
    QJsonArray savedVocabulary() const;
    // The newest saved conversation once it is no longer in progress; empty when none comes in time.
    QJsonObject finishedConversation(int timeoutMs = 30000) const;

private:
    // Starts the application and waits for its first log line; why not, or empty.
    QString startApp();
    void readLog();
    bool startWindowManager();
    // The KEY=value lines of an xdotool command run with --shell; empty when it failed.
    QMap<QString, int> shellValues(const QStringList &arguments);

    TestEnvironment m_environment;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PulseTestServer> m_pulse;
    QProcess m_display;
    QString m_displayName;
    WindowManager m_windowManager;
    QProcess m_app;
    QByteArray m_pending;
    QStringList m_messages;
    QString m_failure;
};
