#pragma once

#include "Model/AudioSource.h"

#include <QString>

#include <array>
#include <optional>

// One-click usage scenes; the controller applies them.
enum class ScenePreset {
    video,
    meeting,
    conversation,
    practice,
};

inline constexpr std::array<ScenePreset, 4> allScenePresets{ScenePreset::video, ScenePreset::meeting,
                                                            ScenePreset::conversation, ScenePreset::practice};

QString rawValue(ScenePreset preset);
QString title(ScenePreset preset);
QString icon(ScenePreset preset);
// The source the scene listens to.
AudioSource source(ScenePreset preset);
std::optional<ScenePreset> scenePresetFromRaw(const QString &raw);
