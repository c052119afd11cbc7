#include "Platform/Audio/FiniteSamples.h"

#include <algorithm>
#include <cmath>

// Counts while it replaces, so a single pass gives both results.
std::size_t FiniteSamples::silence(float *samples, std::size_t count)
{
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++replaced;
        }
    }
    return replaced;
}

const float *FiniteSamples::cleaned(const float *samples, std::size_t count, std::vector<float> &scratch)
{
    // When every sample is already finite, the input pointer comes back untouched and nothing is
    // allocated.
    if (std::all_of(samples, samples + count, [](float sample) { return std::isfinite(sample); }))
        return samples;
    // The result points into `scratch` and stays valid only until `scratch` changes.
    scratch.assign(samples, samples + count);
    silence(scratch.data(), count);
    return scratch.data();
}
