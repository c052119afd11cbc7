#pragma once

#include "Platform/Desktop/SettingsPane.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What opens on this desktop for each settings pane: every pane opens the desktop's sound
// settings, where a microphone or the computer's output is chosen.
namespace SystemSettingsLink {

struct Command {
    QString program; // full path
    QStringList arguments;
};

// The program that shows the sound settings for `pane`: GNOME's, KDE's (first on a KDE desktop)
// or pavucontrol, whichever is installed. Nothing when none is installed.
// `currentDesktop` is XDG_CURRENT_DESKTOP; `findExecutable` looks a program up on PATH.
std::optional<Command> commandFor(SettingsPane pane, const QString &currentDesktop,
                                  const std::function<QString(const QString &)> &findExecutable);

} // namespace SystemSettingsLink
