#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// The voice-activity gate. Its work runs off the main thread; the main thread awaits it.
class VoiceGate {
public:
    virtual ~VoiceGate() = default;

    // Loads the model once; never fails.
    virtual QCoro::Task<> prepare() = 0;
    // Back to the initial state, the model kept.
    virtual QCoro::Task<> reset() = 0;
    // 16 kHz mono samples. True speech, false none (or not enough yet), nothing without a model.
    virtual QCoro::Task<std::optional<bool>> containsSpeech(std::vector<float> samples) = 0;
};
