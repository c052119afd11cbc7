#include "Platform/Desktop/DesktopLinks.h"

#include "Platform/Desktop/SystemSettingsLink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

DesktopLinks &DesktopLinks::system()
{
    static DesktopLinks desktop;
    return desktop;
}

namespace {

// Hands the address to xdg-open and listens to its answer: it fails at once, with a status of its
// own, when no program of the desktop takes the address. Without xdg-open, Qt's own launcher.
void launch(const QUrl &url, const DesktopLinks::Unshown &unshown)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url) && unshown)
            unshown();
        return;
    }
    // Not a child of anything: it may live as long as the program it starts (a file manager run
    // in the foreground), and must not be ended with a window.
    auto *process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, unshown](int status, QProcess::ExitStatus exit) {
        if ((exit != QProcess::NormalExit || status != 0) && unshown)
            unshown();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, unshown](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (unshown)
            unshown();
        process->deleteLater();
    });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace

void DesktopLinks::tellUnsaved(const QString & /*message*/, const QString & /*path*/)
{
}

void DesktopLinks::revealInFileManager(const QString &path, Unshown unshown)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        launch(folder, unshown);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: starting a file manager may take a while and must not hold up the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, unshown = std::move(unshown)](QDBusPendingCallWatcher *done) {
                         if (done->isError())
                             launch(folder, unshown);
                         done->deleteLater();
                     });
}

// By value like the overrides, which keep the callback for later.
void DesktopLinks::openUrl(const QUrl &url, Unshown unshown) // NOLINT(performance-unnecessary-value-param)
{
    launch(url, unshown);
}

bool DesktopLinks::openSystemSettings(SettingsPane pane)
{
    const auto command =
        SystemSettingsLink::commandFor(pane, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                       [](const QString &name) { return QStandardPaths::findExecutable(name); });
    // Detached: the settings window lives on its own and must not hold up ours.
    return command && QProcess::startDetached(command->program, command->arguments);
}
