#pragma once

#include "Model/AudioChannel.h"
#include "Platform/Audio/PcmBuffer.h"

#include <QMap>

#include <deque>
#include <memory>

// What each channel hears while its recogniser is still loading, so the first words said after
// the start press reach the first line. Holds at most `limitSeconds` a channel, the oldest going
// first. Main thread.
class EarlyAudio {
public:
    using Buffers = std::deque<std::shared_ptr<const PcmBuffer>>;

    static constexpr double kDefaultLimitSeconds = 10.0;

    explicit EarlyAudio(double limitSeconds = kDefaultLimitSeconds) : m_limitSeconds(limitSeconds) {}

    void hold(AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer);
    // Everything held, per channel in the order heard; nothing is held afterwards.
    QMap<AudioChannel, Buffers> take();
    void clear();

    double heldSeconds(AudioChannel channel) const { return m_seconds.value(channel, 0.0); }

private:
    double m_limitSeconds;
    QMap<AudioChannel, Buffers> m_buffers;
    QMap<AudioChannel, double> m_seconds;
};
