/*
 * Stores samples per channel in one of two arrays, chosen by the format's sample type, while the
 * other array stays empty. The accessors check the channel against the array that exists and give
 * null otherwise. The frame length is kept between 0 and the capacity.
 */
#include "Platform/Audio/PcmBuffer.h"

#include <algorithm>

PcmBuffer::PcmBuffer(const AudioFormat &format, int frameCapacity)
    : m_format(format), m_capacity(std::max(0, frameCapacity))
{
    // Negative counts become 0, so a bad format yields a buffer with no channels, whose accessors
    // all give null.
    const auto channels = static_cast<std::size_t>(std::max(0, format.channelCount));
    const auto frames = static_cast<std::size_t>(m_capacity);
    if (format.sampleType == AudioFormat::SampleType::float32)
        m_float.assign(channels, std::vector<float>(frames, 0.0f));
    else
        m_int16.assign(channels, std::vector<int16_t>(frames, 0));
}

void PcmBuffer::setFrameLength(int frames)
{
    // With capacity 480, a request of 600 gives 480 and a request of -3 gives 0.
    m_length = std::clamp(frames, 0, m_capacity);
}

float *PcmBuffer::floatChannelData(int channel)
{
    return channel >= 0 && channel < static_cast<int>(m_float.size()) ? m_float[channel].data() : nullptr;
}

const float *PcmBuffer::floatChannelData(int channel) const
{
    return channel >= 0 && channel < static_cast<int>(m_float.size()) ? m_float[channel].data() : nullptr;
}

int16_t *PcmBuffer::int16ChannelData(int channel)
{
    return channel >= 0 && channel < static_cast<int>(m_int16.size()) ? m_int16[channel].data() : nullptr;
}

const int16_t *PcmBuffer::int16ChannelData(int channel) const
{
    return channel >= 0 && channel < static_cast<int>(m_int16.size()) ? m_int16[channel].data() : nullptr;
}

std::vector<float> PcmBuffer::monoFloatSamples() const
{
    // Nothing valid yet, so nothing is returned even though storage exists.
    if (m_length == 0)
        return {};
    if (const float *data = floatChannelData(0))
        return std::vector<float>(data, data + m_length);
    // Only channel 0 is read; any other channels are ignored.
    if (const int16_t *data = int16ChannelData(0)) {
        std::vector<float> samples(static_cast<std::size_t>(m_length));
        for (int i = 0; i < m_length; ++i)
            samples[i] = static_cast<float>(data[i]) / 32768.0f;
        return samples;
    }
    // Neither array has a channel 0.
    return {};
}

PcmBuffer PcmBuffer::fromMonoFloat(const float *samples, int count, double sampleRate)
{
    // Capacity and length both equal `count`, so the buffer comes back exactly full.
    PcmBuffer buffer(AudioFormat::float32(sampleRate, 1), count);
    std::copy(samples, samples + count, buffer.floatChannelData(0));
    buffer.setFrameLength(count);
    return buffer;
}
