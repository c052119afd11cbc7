#pragma once

#include <cstddef>
#include <vector>

// Samples that are not finite numbers (NaN, infinities) made silent where audio enters the
// application: a recogniser, a level meter or the archive's encoder given one such sample fails
// or goes wrong from there on. One pass, no allocation unless a copy is needed.
class FiniteSamples {
public:
    // Makes every non-finite sample of `samples` 0; answers how many there were.
    static std::size_t silence(float *samples, std::size_t count);
    // `samples` as they are when all are finite, else a copy in `scratch` with those made silent.
    static const float *cleaned(const float *samples, std::size_t count, std::vector<float> &scratch);
};
