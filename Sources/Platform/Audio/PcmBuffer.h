#pragma once

#include "Platform/Audio/AudioFormat.h"

#include <cstdint>
#include <vector>

// A block of audio frames, one sample array per channel, with a fixed capacity and a frame length
// that says how many frames are valid.
class PcmBuffer {
public:
    PcmBuffer() = default;
    // A buffer of `frameCapacity` frames, all silent; its frame length starts at 0.
    PcmBuffer(const AudioFormat &format, int frameCapacity);

    const AudioFormat &format() const { return m_format; }
    int frameCapacity() const { return m_capacity; }
    int frameLength() const { return m_length; }
    // How long the buffer sounds; 0 without a sample rate.
    double seconds() const { return m_format.sampleRate > 0 ? m_length / m_format.sampleRate : 0.0; }
    // Clamped to the capacity.
    void setFrameLength(int frames);
    bool isValid() const { return m_format.isValid() && m_capacity > 0; }

    // Channel data; null when the buffer holds the other sample type or the channel does not exist.
    float *floatChannelData(int channel);
    const float *floatChannelData(int channel) const;
    int16_t *int16ChannelData(int channel);
    const int16_t *int16ChannelData(int channel) const;

    // Channel 0 as 32-bit floats, one sample per valid frame; 16-bit samples are divided by 32768.
    std::vector<float> monoFloatSamples() const;

    // A mono float buffer holding `samples` at `sampleRate`.
    static PcmBuffer fromMonoFloat(const float *samples, int count, double sampleRate);

private:
    AudioFormat m_format;
    int m_capacity = 0;
    int m_length = 0;
    std::vector<std::vector<float>> m_float;
    std::vector<std::vector<int16_t>> m_int16;
};
