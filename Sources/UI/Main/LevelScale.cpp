/*
 * Maps a dBFS level to a count of lit segments and a colour for each segment, with no widget
 * involved.
 */
#include "UI/Main/LevelScale.h"

#include <algorithm>
#include <cmath>

int LevelScale::litCount(float levelDB, int segments)
{
    float ratio = (levelDB + 60.0f) / 60.0f;
    if (std::isnan(ratio))
        ratio = 0.0f;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    // At −30 dB over 10 segments the ratio is 0.5, so five are lit; 0 dB or above lights all ten.
    return int(ratio * float(segments));
}

LevelScale::Segment LevelScale::segment(int index, float levelDB, int segments)
{
    if (index >= litCount(levelDB, segments))
        return Segment::unlit;
    if (index >= segments - 2)
        return Segment::red;
    if (index >= segments - 5)
        return Segment::yellow;
    return Segment::green;
}
