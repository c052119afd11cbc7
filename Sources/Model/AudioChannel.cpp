/*
 * Maps each capture channel to the raw text stored in files and back; unknown raw text gives no
 * channel.
 */
#include "Model/AudioChannel.h"

QString rawValue(AudioChannel channel)
{
    return channel == AudioChannel::mic ? QStringLiteral("我") : QStringLiteral("电脑");
}

std::optional<AudioChannel> audioChannelFromRaw(const QString &raw)
{
    for (AudioChannel channel : allAudioChannels) {
        if (rawValue(channel) == raw)
            return channel;
    }
    return std::nullopt;
}
