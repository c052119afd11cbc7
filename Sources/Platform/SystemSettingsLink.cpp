/*
 * Maps a known pane address to a sound-settings program. Every known pane leads to the same
 * candidate list, which is tried in order through the given lookup.
 */
#include "Platform/SystemSettingsLink.h"

#include <QList>

namespace SystemSettingsLink {

bool isKnownPane(const QString &pane)
{
    // Matching is exact and case-sensitive against the four addresses.
    for (const char *known : {privacyMicrophone, privacySpeechRecognition, privacyScreenCapture, translationLanguages}) {
        if (pane == QLatin1String(known))
            return true;
    }
    return false;
}

std::optional<Command> commandFor(const QString &pane, const QString &currentDesktop,
                                  const std::function<QString(const QString &)> &findExecutable)
{
    if (!isKnownPane(pane))
        return std::nullopt;
    QList<Command> candidates{
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol"), {}},
    };
    // A KDE desktop that also has GNOME's settings installed should still get its own.
    if (currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
        candidates.swapItemsAt(0, 1);
    for (const Command &candidate : candidates) {
        const QString path = findExecutable(candidate.program);
        // The command carries the looked-up full path, not the bare name; an empty lookup moves on
        // to the next candidate.
        if (!path.isEmpty())
            return Command{path, candidate.arguments};
    }
    return std::nullopt;
}

} // namespace SystemSettingsLink
