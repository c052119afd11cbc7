/*
 * Maps each scene preset to its stored raw string, its displayed title, its icon name and the
 * audio source it listens to, and parses a raw string back into a preset.
 */
#include "Model/ScenePreset.h"

QString rawValue(ScenePreset preset)
{
    switch (preset) {
    case ScenePreset::video: return QStringLiteral("video");
    case ScenePreset::meeting: return QStringLiteral("meeting");
    case ScenePreset::conversation: return QStringLiteral("conversation");
    case ScenePreset::practice: return QStringLiteral("practice");
    }
    // Each case returns, so this line is reached only for a value outside the enum, which gets an
    // empty string.
    return {};
}

QString title(ScenePreset preset)
{
    switch (preset) {
    case ScenePreset::video: return QStringLiteral("看视频 / 直播");
    case ScenePreset::meeting: return QStringLiteral("线上会议");
    case ScenePreset::conversation: return QStringLiteral("面对面 / 讲座");
    case ScenePreset::practice: return QStringLiteral("口语练习");
    }
    return {};
}

QString icon(ScenePreset preset)
{
    switch (preset) {
    case ScenePreset::video: return QStringLiteral("play.rectangle");
    case ScenePreset::meeting: return QStringLiteral("person.2");
    case ScenePreset::conversation: return QStringLiteral("bubble.left.and.bubble.right");
    case ScenePreset::practice: return QStringLiteral("mic.badge.plus");
    }
    return {};
}

AudioSource source(ScenePreset preset)
{
    switch (preset) {
    case ScenePreset::video: return AudioSource::system;
    case ScenePreset::meeting: return AudioSource::both;
    case ScenePreset::conversation:
    case ScenePreset::practice: return AudioSource::microphone;
    }
    // A value outside the enum falls back to the microphone.
    return AudioSource::microphone;
}

std::optional<ScenePreset> scenePresetFromRaw(const QString &raw)
{
    // Parsing compares against rawValue itself, so the written and parsed strings cannot diverge.
    // An unknown or differently cased string gives nothing.
    for (ScenePreset preset : allScenePresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}
