#pragma once

#include "Platform/Core/SerialExecutor.h"
#include "Platform/Voice/StreamingVoiceDetector.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Answers whether a stretch of 16 kHz mono audio holds speech, from a streaming detector that
// works on chunks of 4096 samples. One instance serves every channel; calls run one at a time on
// its own executor. Without a loaded model it has no answer.
class VoiceActivityDetector {
public:
    // Creates the detector with its default settings; throws VoiceDetectorError on failure.
    using Loader = std::function<std::unique_ptr<StreamingVoiceDetector>()>;

    static constexpr qsizetype chunk = 4096;

    // The Silero detector from its default weights file.
    VoiceActivityDetector();
    explicit VoiceActivityDetector(Loader loader);
    ~VoiceActivityDetector();

    VoiceActivityDetector(const VoiceActivityDetector &) = delete;
    VoiceActivityDetector &operator=(const VoiceActivityDetector &) = delete;

    // Loads the model unless it is loaded already or loading failed before. Never fails.
    QFuture<void> prepare();
    // true: speech; false: no speech, or not enough samples yet; no value: no model, or the
    // detector failed on a chunk.
    QFuture<std::optional<bool>> containsSpeech(std::vector<float> samples);
    // Starts a new stretch of audio: initial state, nothing pending. The model stays.
    QFuture<void> reset();

    // Samples waiting for a whole chunk.
    QFuture<qsizetype> pendingCount();

private:
    void prepareNow();
    std::optional<bool> containsSpeechNow(const std::vector<float> &samples);
    void resetNow();

    Loader m_loader;
    // Touched only on the executor.
    std::unique_ptr<StreamingVoiceDetector> m_manager;
    VadStreamState m_state;
    std::vector<float> m_pending;
    bool m_failed = false;
    SerialExecutor m_executor; // last: finishes its calls before the fields above go
};
