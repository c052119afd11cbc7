#pragma once

#include "Platform/Audio/PcmBuffer.h"

// The level of channel 0 in dBFS (full scale 0 dB), never below -90. Runs on capture threads for
// every buffer: one pass, no allocation.
float bufferLevelDB(const PcmBuffer &buffer);
