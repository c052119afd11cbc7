#pragma once

#include <QString>

#include <array>
#include <optional>

// What a conversation listens to.
enum class AudioSource {
    microphone,
    system,
    both,
};

inline constexpr std::array<AudioSource, 3> allAudioSources{AudioSource::microphone, AudioSource::system,
                                                            AudioSource::both};

QString rawValue(AudioSource source);
// Display title, also stored as a conversation's source label.
QString title(AudioSource source);
// Symbol name of the source.
QString icon(AudioSource source);
std::optional<AudioSource> audioSourceFromRaw(const QString &raw);
