#pragma once

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Core/GuardedCallback.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class PulseSession;
class EchoCanceller;
class FrameAssembler;

// Captures the default input source of the sound server in buffers of 1440 frames (with echo
// cancellation, 30 ms at echoCancellationRate), with optional echo cancellation against what the
// computer plays. Buffers reach `onBuffer` on the capture's own thread.
class MicrophoneCapture {
public:
    // 30 ms at 48 kHz: the recogniser hears speech soon after the server has it. 20 ms pieces
    // wake every thread on the way half as often again for 5 ms less delay on average; 40 ms
    // ones add 10 ms to when a sentence's line ends.
    static constexpr int bufferMilliseconds = 30;
    static constexpr int framesPerBuffer = 48 * bufferMilliseconds;
    // In standby nothing waits for the recogniser: larger buffers cost the routing less.
    static constexpr int standbyFramesPerBuffer = 4096;
    // With echo cancellation both streams are taken in the recogniser's own format, 16 kHz mono:
    // the canceller works on a third of the samples and the recogniser needs no conversion.
    static constexpr int echoCancellationRate = 16000;

    MicrophoneCapture();
    // Stops capture if the owner has not.
    ~MicrophoneCapture();

    MicrophoneCapture(const MicrophoneCapture &) = delete;
    MicrophoneCapture &operator=(const MicrophoneCapture &) = delete;

    // Set by the owner, from any thread, also while buffers flow.
    GuardedCallback<void(const PcmBuffer &)> onBuffer;
    // Called once, on the capture's thread, when the sound server or the stream goes away after
    // the start; no buffer follows. Not called after `stop`.
    GuardedCallback<void(const QString &reason)> onInterrupted;

    // Throws CaptureError when capture cannot start. Started once; not restarted after stop.
    void start(bool echoCancellation);
    // Never fails. No buffer is delivered once it has returned.
    void stop();

    // In standby only the wake check listens: the server delivers larger pieces, echo cancellation
    // is bypassed, and brought back in step with what the computer plays when standby ends. From
    // the thread that started it.
    void setStandby(bool standby);

    // The format of the delivered buffers, known once started.
    AudioFormat format() const { return m_format; }

private:
    void deliver(const float *interleaved, int frames);

    std::unique_ptr<PulseSession> m_engine;
    // Used only on the capture thread while running.
    std::unique_ptr<EchoCanceller> m_echoCanceller;
    std::unique_ptr<FrameAssembler> m_tap;
    std::vector<float> m_cleaned;
    bool m_echoHeard = false;
    AudioFormat m_format;
    // The buffers delivered, and the pieces the server is asked for, outside and in standby, in
    // frames; the standby size is 0 until started.
    int m_framesPerBuffer = framesPerBuffer;
    int m_standbyFragment = 0;
    std::atomic<bool> m_standby{false};
};
