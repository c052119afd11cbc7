/*
 * Computes the mascot's pose as a pure function of state, level, standby and time, keeping nothing
 * between calls.
 */
#include "UI/Main/MascotPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

MascotPose MascotPose::at(SessionState state, float levelDB, bool standby, double time)
{
    MascotPose pose;
    const bool listening = state == SessionState::listening;
    // −55 dB gives 0, −10 dB gives 1 and −32.5 dB gives 0.5.
    const double ratio = (double(levelDB) + 55.0) / 45.0;
    pose.level = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    pose.scale = 1.0 + 0.03 * std::sin(2.0 * std::numbers::pi * time / 2.6) + (listening ? 0.05 * pose.level : 0.0);
    const double lift = listening ? 3.0 * pose.level : 0.0;
    const double drop = state == SessionState::paused ? 3.0 : 0.0;
    pose.earY = 12.0 + drop - lift;
    // Apart from pausing, a blink closes the eyes for the first 0.12 s of every 4.1 s.
    pose.eyesClosed = state == SessionState::paused || std::fmod(time, 4.1) < 0.12;
    if (listening) {
        // Above −52.75 dB the raw ratio selects three arcs, with radii 8, 13 and 18 scaled up to
        // 1.25 times.
        const bool active = ratio > 0.05;
        pose.arcCount = active ? 3 : 1;
        for (int i = 0; i < pose.arcCount; ++i) {
            pose.arcRadius[i] = (1.0 + 0.25 * pose.level) * (8.0 + 5.0 * i);
            pose.arcOpacity[i] = active ? 0.9 - 0.25 * i : 0.25;
        }
    }
    pose.animating = listening && !standby;
    return pose;
}
