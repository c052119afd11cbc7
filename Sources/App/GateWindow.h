#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <deque>
#include <memory>
#include <vector>

// The newest audio of one channel for the voice-activity gate: one detector chunk (4096 samples at
// 16 kHz), gathered from as many captured buffers as it takes, so the gate judges the same stretch
// whether capture delivers large buffers or small ones.
class GateWindow {
public:
    static constexpr double sampleRate = 16000.0;
    static constexpr int samples = 4096;

    void add(std::shared_ptr<const PcmBuffer> buffer);
    // Channel 0 of what was heard since the last take, at 16 kHz, the newest `samples` at most.
    std::vector<float> take();

private:
    std::deque<std::shared_ptr<const PcmBuffer>> m_buffers;
    double m_seconds = 0.0;
};
