#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

// Removes from the microphone what the computer itself plays, with WebRTC's audio processing.
// Both streams are mono float at one rate and are cut into the 10 ms pieces the processor takes.
// Not thread-safe: feed both sides from one thread.
class EchoCanceller {
public:
    // Rates the processor takes.
    static bool supportsRate(int sampleRate);
    // Null with `error` set (in Chinese) when the processor cannot run.
    static std::unique_ptr<EchoCanceller> create(int sampleRate, QString *error);
    ~EchoCanceller();

    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

    // The far end: what the speakers play.
    void addFarEnd(const float *samples, int count);
    // The near end: what the microphone hears; appends the cleaned samples to `output`. Samples
    // short of a whole 10 ms piece wait for the next call.
    void processNearEnd(const float *samples, int count, std::vector<float> &output);

    // Bypassed, the near end passes unprocessed and the far end is only kept for its last
    // `resumeReferenceSeconds`; nothing runs through the processor. Back in step, that reference
    // is fed first, so the processor knows what was just played when the microphone is next heard.
    static constexpr double resumeReferenceSeconds = 0.5;
    void setBypassed(bool bypassed);
    bool bypassed() const { return m_bypassed; }

private:
    EchoCanceller(int sampleRate, webrtc::AudioProcessing *processor);

    int m_chunk;
    int m_rate;
    webrtc::AudioProcessing *m_processor;
    std::vector<float> m_farPending;
    std::vector<float> m_nearPending;
    std::vector<float> m_piece;
    bool m_bypassed = false;
};
