/*
 * Fills one PcmBuffer plane by plane from interleaved input. Each time its capacity is reached,
 * the buffer goes to the output callback with a full frame length, and filling starts over in the
 * same storage, so the callback must copy whatever it keeps. m_filled counts the frames held
 * between pushes. setFramesPerBuffer swaps in a buffer of the new size and carries the held frames
 * over.
 */
#include "Platform/Audio/FrameAssembler.h"

#include <algorithm>

FrameAssembler::FrameAssembler(const AudioFormat &format, int framesPerBuffer, Output output)
    : m_buffer(format, framesPerBuffer), m_output(std::move(output))
{
}

void FrameAssembler::setFramesPerBuffer(int frames)
{
    // The same size, or a size below one frame, changes nothing.
    if (frames == m_buffer.frameCapacity() || frames <= 0)
        return;
    // Held frames that already fill the new size leave as one buffer of m_filled frames. That
    // buffer is longer than the new size when m_filled exceeds it: 300 held with a new size of 256
    // give one 300-frame buffer.
    if (m_filled >= frames) {
        m_buffer.setFrameLength(m_filled);
        if (m_output)
            m_output(m_buffer);
        m_filled = 0;
    }
    // Otherwise the held frames are copied to the start of the new buffer; for example, 100 held
    // frames keep their place when the size goes from 480 to 256.
    PcmBuffer resized(m_buffer.format(), frames);
    for (int c = 0; c < m_buffer.format().channelCount; ++c)
        std::copy_n(m_buffer.floatChannelData(c), m_filled, resized.floatChannelData(c));
    m_buffer = std::move(resized);
}

void FrameAssembler::push(const float *interleaved, int frames)
{
    const int channels = m_buffer.format().channelCount;
    const int capacity = m_buffer.frameCapacity();
    while (frames > 0) {
        // Takes only what fits: with capacity 480, 400 frames held and 200 pushed, 80 complete
        // this buffer and 120 start the next.
        const int take = std::min(frames, capacity - m_filled);
        for (int c = 0; c < channels; ++c) {
            float *plane = m_buffer.floatChannelData(c) + m_filled;
            for (int i = 0; i < take; ++i)
                plane[i] = interleaved[i * channels + c];
        }
        m_filled += take;
        interleaved += static_cast<std::ptrdiff_t>(take) * channels;
        frames -= take;
        if (m_filled == capacity) {
            m_buffer.setFrameLength(capacity);
            if (m_output)
                m_output(m_buffer);
            m_filled = 0;
        }
    }
}
