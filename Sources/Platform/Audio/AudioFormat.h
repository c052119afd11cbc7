#pragma once

#include <QString>

// The format of a PcmBuffer: sample type, rate and channel count. Samples are held per channel
// (non-interleaved).
struct AudioFormat {
    enum class SampleType {
        float32,
        int16,
    };

    SampleType sampleType = SampleType::float32;
    double sampleRate = 16000.0;
    int channelCount = 1;

    bool operator==(const AudioFormat &) const = default;
    bool isValid() const { return sampleRate > 0 && channelCount > 0; }

    static AudioFormat float32(double sampleRate, int channelCount)
    {
        return {SampleType::float32, sampleRate, channelCount};
    }
    static AudioFormat int16(double sampleRate, int channelCount)
    {
        return {SampleType::int16, sampleRate, channelCount};
    }
};
