/*
 * Keeps each channel's buffers in order beside a running total of their seconds, trims the oldest
 * on each hold and hands everything over at once in take.
 */
#include "App/EarlyAudio.h"

#include <utility>

void EarlyAudio::hold(AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer)
{
    if (!buffer)
        return;
    Buffers &held = m_buffers[channel];
    double &seconds = m_seconds[channel];
    seconds += buffer->seconds();
    held.push_back(std::move(buffer));
    // The size check keeps the newest buffer even when it alone is over the limit: with a limit of
    // 10 s, a single 12 s buffer is still held.
    while (held.size() > 1 && seconds > m_limitSeconds) {
        seconds -= held.front()->seconds();
        held.pop_front();
    }
}

QMap<AudioChannel, EarlyAudio::Buffers> EarlyAudio::take()
{
    m_seconds.clear();
    return std::exchange(m_buffers, {});
}

void EarlyAudio::clear()
{
    m_buffers.clear();
    m_seconds.clear();
}
