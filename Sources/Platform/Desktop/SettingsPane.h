#pragma once

#include <QMetaType>
#include <QString>

// The settings the application points its users to.
enum class SettingsPane {
    microphone,
    speechRecognition,
    computerAudio,
    translationLanguages,
};

// A short name for the log.
inline QString settingsPaneName(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::microphone: return QStringLiteral("microphone");
    case SettingsPane::speechRecognition: return QStringLiteral("speechRecognition");
    case SettingsPane::computerAudio: return QStringLiteral("computerAudio");
    case SettingsPane::translationLanguages: return QStringLiteral("translationLanguages");
    }
    return {};
}

Q_DECLARE_METATYPE(SettingsPane)
