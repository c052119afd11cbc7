#pragma once

#include "Platform/Audio/EchoDetector.h"

#include <QString>

#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

// Removes from the microphone what the computer itself plays, with WebRTC's audio processing.
// Both streams are mono float at one rate and are cut into the 10 ms pieces the processor takes.
// The processor damages the speaker's words wherever the far end plays, echo or not, so it runs
// only while the far end is heard in the microphone (EchoDetector); otherwise the microphone
// passes as it is. Not thread-safe: feed both sides from one thread.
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

    // While the processor idles (bypassed, or no echo heard), the near end passes unprocessed and
    // both ends are only kept for their last `resumeReferenceSeconds` (the far end also for the
    // echo's delay). When it runs again, it first works through what was kept, its output
    // unused: it has learnt the echo heard meanwhile before it cleans what comes next.
    static constexpr double resumeReferenceSeconds = 2.0;
    // Bypassed, the processor idles whatever the detector hears; the detector keeps listening,
    // so that the processor starts at once when bypass ends with an echo heard.
    void setBypassed(bool bypassed);
    bool bypassed() const { return m_bypassed; }
    // Whether the processor works on the near end now.
    bool cancelling() const { return m_running; }
    // Whether the far end is heard in the near end (bypassed or not).
    bool echoHeard() const { return m_detector->echoHeard(); }

private:
    EchoCanceller(int sampleRate, webrtc::AudioProcessing *processor, std::unique_ptr<EchoDetector> detector);
    std::size_t heldBack() const;
    void keepReference();
    // Whole 10 ms pieces of the far end the processor may have: all but the echo's delay.
    std::size_t farPieces() const;
    // Feeds up to `pieces` of them.
    void processFarEnd(std::size_t pieces);
    // One 10 ms piece through the processor; the near end's cleaned piece lands in m_piece, and
    // false when the processor failed on it.
    void processFarPiece(const float *source);
    bool processNearPiece(const float *source);
    void learnKept(std::size_t arriving);
    // Starts or stops the processor as bypass and echo decide, before the near end's `arriving`
    // samples; what waited for a whole piece of the processor goes to `output` unprocessed.
    void follow(std::size_t arriving, std::vector<float> &output);

    int m_chunk;
    int m_rate;
    webrtc::AudioProcessing *m_processor;
    std::unique_ptr<EchoDetector> m_detector;
    std::vector<float> m_farPending;
    std::vector<float> m_nearPending;
    std::vector<float> m_nearKept; // while idle
    std::vector<float> m_piece;
    bool m_bypassed = false;
    bool m_running = false;
};
