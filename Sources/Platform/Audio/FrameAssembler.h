#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <functional>

// Cuts a stream of interleaved float frames into buffers of a fixed frame count, non-interleaved
// as PcmBuffer holds them. Frames left over wait for the next push.
class FrameAssembler {
public:
    using Output = std::function<void(const PcmBuffer &)>;

    FrameAssembler(const AudioFormat &format, int framesPerBuffer, Output output);

    void push(const float *interleaved, int frames);
    // From the pushing thread. Frames already held stay; when they fill the new size they leave
    // at once, as one buffer.
    void setFramesPerBuffer(int frames);

private:
    PcmBuffer m_buffer;
    int m_filled = 0;
    Output m_output;
};
