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

void DesktopLinks::revealInFileManager(const QString &path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: starting a file manager may take a while and must not hold up the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, folder](QDBusPendingCallWatcher *done) {
                         if (done->isError())
                             openUrl(folder);
                         done->deleteLater();
                     });
}

bool DesktopLinks::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopLinks::openSystemSettings(SettingsPane pane)
{
    const auto command =
        SystemSettingsLink::commandFor(pane, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                       [](const QString &name) { return QStandardPaths::findExecutable(name); });
    // Detached: the settings window lives on its own and must not hold up ours.
    return command && QProcess::startDetached(command->program, command->arguments);
}
