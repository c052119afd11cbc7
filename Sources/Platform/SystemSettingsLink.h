#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The settings panes the application points its users to. They are named by the addresses its
// alerts carry; on this system each of them opens the desktop's sound settings, where a microphone
// or the computer's output is chosen.
namespace SystemSettingsLink {

inline constexpr auto privacyMicrophone = "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";
inline constexpr auto privacySpeechRecognition =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_SpeechRecognition";
inline constexpr auto privacyScreenCapture =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
inline constexpr auto translationLanguages = "x-apple.systempreferences:com.apple.Localization-Settings.extension";

bool isKnownPane(const QString &pane);

struct Command {
    QString program; // full path
    QStringList arguments;
};

// The program that shows the sound settings for `pane`: GNOME's, KDE's (first on a KDE desktop)
// or pavucontrol, whichever is installed. Nothing for an unknown pane or when none is installed.
// `currentDesktop` is XDG_CURRENT_DESKTOP; `findExecutable` looks a program up on PATH.
std::optional<Command> commandFor(const QString &pane, const QString &currentDesktop,
                                  const std::function<QString(const QString &)> &findExecutable);

} // namespace SystemSettingsLink
