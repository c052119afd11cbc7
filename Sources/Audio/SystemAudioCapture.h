#pragma once

#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Audio/PulseServerInfo.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/GuardedCallback.h"

#include <QCoro/QCoroTask>
#include <QFuture>

#include <atomic>
#include <functional>
#include <memory>

class FrameAssembler;
class PulseSession;

// Captures what the computer plays: the monitor of the sound server's default output, at 48 kHz
// stereo. Buffers reach `onBuffer` on the capture's own thread ("vornalis.sysaudio"), one at a
// time in order.
class SystemAudioCapture {
public:
    // Asks the sound server for its devices; tests replace it.
    using ContentQuery = std::function<QFuture<PulseServerInfo>()>;

    static constexpr int sampleRate = 48000;
    static constexpr int channelCount = 2;
    // 30 ms, as the microphone's: the recogniser hears speech soon after the server has it.
    static constexpr int framesPerBuffer = 1440;
    // In standby nothing waits for the recogniser: larger buffers cost the routing less.
    static constexpr int standbyFramesPerBuffer = 4096;
    static constexpr int maxAttempts = 4;
    static constexpr double retryDelay = 0.6;

    explicit SystemAudioCapture(Clock &clock, ContentQuery query = &PulseServerInfo::queryAsync);
    // Stops capture if the owner has not.
    ~SystemAudioCapture();

    SystemAudioCapture(const SystemAudioCapture &) = delete;
    SystemAudioCapture &operator=(const SystemAudioCapture &) = delete;

    // Set by the owner, from any thread, also while buffers flow.
    GuardedCallback<void(const PcmBuffer &)> onBuffer;
    // Called once, on the capture's thread, when the sound server or the stream goes away after
    // the start; no buffer follows. Not called after `stop`.
    GuardedCallback<void(const QString &reason)> onInterrupted;

    // Finds the output's monitor (up to four tries) and starts recording it. Throws CaptureError;
    // the object must outlive the wait.
    QCoro::Task<> start();
    // Never fails; no buffer is delivered once it has returned.
    QCoro::Task<> stop();

    bool isRunning() const { return m_stream != nullptr; }
    // Buffers of standbyFramesPerBuffer frames while the conversation stands by, and the server
    // asked for pieces as large. From the thread that started it.
    void setStandby(bool standby);

private:
    // Cuts the stream into buffers and hands them to onBuffer.
    std::shared_ptr<FrameAssembler> makeTap();

    Clock &m_clock;
    ContentQuery m_query;
    std::shared_ptr<PulseSession> m_stream;
    std::shared_ptr<std::atomic<bool>> m_standby = std::make_shared<std::atomic<bool>>(false);
};
