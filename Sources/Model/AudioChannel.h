#pragma once

#include <QString>

#include <array>
#include <optional>

// The capture channel a line came from. The raw values are stored in files and shown as they are.
enum class AudioChannel {
    mic,    // "我": the microphone, the user
    system, // "电脑": the computer's own audio output
};

inline constexpr std::array<AudioChannel, 2> allAudioChannels{AudioChannel::mic, AudioChannel::system};

QString rawValue(AudioChannel channel);
std::optional<AudioChannel> audioChannelFromRaw(const QString &raw);
