#pragma once

#include "App/VoiceGate.h"
#include "Audio/VoiceActivityDetector.h"

#include <memory>

// The controller's gate over the real voice-activity detector, awaited on the main thread.
class VoiceActivityGate final : public VoiceGate {
public:
    explicit VoiceActivityGate(
        std::unique_ptr<VoiceActivityDetector> detector = std::make_unique<VoiceActivityDetector>());

    QCoro::Task<> prepare() override;
    QCoro::Task<> reset() override;
    QCoro::Task<std::optional<bool>> containsSpeech(std::vector<float> samples) override;

private:
    std::unique_ptr<VoiceActivityDetector> m_detector;
};
