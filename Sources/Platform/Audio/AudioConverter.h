#pragma once

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/PcmBuffer.h"

#include <memory>
#include <optional>

struct SwrContext;

// A streaming sample-rate and format converter over libswresample. It keeps its filter state
// between calls, so consecutive buffers of one stream convert as one continuous signal; nothing
// is flushed at the end of a call. Converting to mono takes input channel 0 only.
class AudioConverter {
public:
    // Nothing when the formats cannot be converted.
    static std::unique_ptr<AudioConverter> create(const AudioFormat &input, const AudioFormat &output);
    ~AudioConverter();

    AudioConverter(const AudioConverter &) = delete;
    AudioConverter &operator=(const AudioConverter &) = delete;

    const AudioFormat &inputFormat() const { return m_input; }
    const AudioFormat &outputFormat() const { return m_output; }

    // The frames an output buffer needs for `inputFrames` of input: the resampled frames plus what
    // the filter may still hold. Nothing when that is no buffer size.
    std::optional<int> outputCapacity(qint64 inputFrames) const;
    // Converts the valid frames of `input` into `output` (of the output format), up to its
    // capacity, and sets its frame length to what came out. False on an error or a format mismatch.
    bool convert(const PcmBuffer &input, PcmBuffer &output);

private:
    AudioConverter(const AudioFormat &input, const AudioFormat &output, SwrContext *context);

    AudioFormat m_input;
    AudioFormat m_output;
    SwrContext *m_context;
};
