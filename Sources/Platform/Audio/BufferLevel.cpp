/*
 * Takes the RMS of channel 0 over the buffer's frames and turns it into dBFS, clamped at the
 * floor.
 */
#include "Platform/Audio/BufferLevel.h"

#include <algorithm>
#include <cmath>

float bufferLevelDB(const PcmBuffer &buffer)
{
    constexpr float floor = -90.0f;
    const int n = buffer.frameLength();
    if (n == 0)
        return floor;
    float sum = 0.0f;
    if (const float *samples = buffer.floatChannelData(0)) {
        for (int i = 0; i < n; ++i)
            sum += samples[i] * samples[i];
    } else if (const int16_t *samples = buffer.int16ChannelData(0)) {
        // Scales int16 so that -32768 maps to -1.0.
        constexpr float scale = 1.0f / 32768.0f;
        for (int i = 0; i < n; ++i) {
            const float value = static_cast<float>(samples[i]) * scale;
            sum += value * value;
        }
    } else {
        return floor;
    }
    const float meanSquare = sum / static_cast<float>(n);
    // Catches silence and NaN, for which log10 would give minus infinity or NaN.
    if (!(meanSquare > 0.0f))
        return floor;
    // A full-scale sine has an RMS of 0.707, giving about -3 dB.
    return std::max(20.0f * std::log10(std::sqrt(meanSquare)), floor);
}
