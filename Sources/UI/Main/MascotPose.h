#pragma once

#include "App/SessionState.h"

#include <array>

// Where the mascot's parts are at one moment, from the state, the level, standby and the absolute
// time (seconds since 2001-01-01 UTC). All lengths in the figure's 64-unit square.
struct MascotPose {
    double level = 0; // the clamped level L, 0…1
    double scale = 1; // breathing (and loudness while listening)
    double earY = 12; // the ears' centre line
    bool eyesClosed = false;
    int arcCount = 0; // 0, 1 quiet arc, or 3 active arcs
    std::array<double, 3> arcRadius{};
    std::array<double, 3> arcOpacity{};
    bool animating = false; // the frame ticker should run for it

    static MascotPose at(SessionState state, float levelDB, bool standby, double time);
};
