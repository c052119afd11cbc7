#pragma once

#include <cstddef>
#include <vector>

// Samples brought into full scale (-1 to 1) where audio enters the application: a sample that
// is not a finite number (NaN, infinities) becomes silent, one beyond full scale is clipped. A
// recogniser, a level meter or the archive's encoder given one such sample fails or goes wrong
// from there on (the encoder refuses 1e20 for good). One pass, no allocation unless a copy is
// needed.
class ValidSamples {
public:
    // Repairs `samples` in place; answers how many were changed.
    static std::size_t repair(float *samples, std::size_t count);
    // `samples` as they are when all are valid, else a copy in `scratch`, repaired.
    static const float *repaired(const float *samples, std::size_t count, std::vector<float> &scratch);
};
