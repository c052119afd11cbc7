/*
 * Picks the first installed sound-settings program from a fixed preference list, with GNOME's and
 * KDE's swapped on a KDE desktop, and returns it with the full path the caller's lookup found.
 */
#include "Platform/Desktop/SystemSettingsLink.h"

#include <QList>

namespace SystemSettingsLink {

std::optional<Command> commandFor(SettingsPane /*pane*/, const QString &currentDesktop,
                                  const std::function<QString(const QString &)> &findExecutable)
{
    QList<Command> candidates{
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol"), {}},
    };
    // A KDE desktop that also has GNOME's settings installed should still get its own.
    if (currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
        candidates.swapItemsAt(0, 1);
    // An empty path from findExecutable means the program is not installed, so the next candidate
    // is tried.
    for (const Command &candidate : candidates) {
        const QString path = findExecutable(candidate.program);
        if (!path.isEmpty())
            return Command{path, candidate.arguments};
    }
    return std::nullopt;
}

} // namespace SystemSettingsLink
