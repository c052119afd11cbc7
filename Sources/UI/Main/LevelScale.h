#pragma once

// The level meter's segments, decided without widgets.
namespace LevelScale {

enum class Segment { unlit, green, yellow, red };

// How many of `segments` a level lights: (dB + 60) / 60 clamped to 0…1, times the count,
// truncated.
int litCount(float levelDB, int segments);
// Segment `index`: unlit at or past the lit count; else red for the last two, yellow for the
// three before, green below.
Segment segment(int index, float levelDB, int segments);

} // namespace LevelScale
