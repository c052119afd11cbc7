/*
 * repair walks the samples once, clipping finite values outside -1..1 and zeroing non-finite ones.
 * repaired first checks all of them without writing, and copies into the caller's scratch only
 * when one needs repair.
 */
#include "Platform/Audio/ValidSamples.h"

#include <algorithm>
#include <cmath>

namespace {

bool valid(float sample)
{
    // NaN fails both comparisons.
    return sample >= -1.0f && sample <= 1.0f;
}

} // namespace

std::size_t ValidSamples::repair(float *samples, std::size_t count)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float sample = samples[i];
        if (valid(sample))
            continue;
        // For example, 1.5 becomes 1, and -inf and NaN become 0.
        samples[i] = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        ++changed;
    }
    return changed;
}

const float *ValidSamples::repaired(const float *samples, std::size_t count, std::vector<float> &scratch)
{
    if (std::all_of(samples, samples + count, valid))
        return samples;
    scratch.assign(samples, samples + count);
    repair(scratch.data(), count);
    return scratch.data();
}
