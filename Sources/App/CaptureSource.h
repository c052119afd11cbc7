#pragma once

#include "Platform/Audio/PcmBuffer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// One live capture of a conversation: the microphone or the computer's own output. It hands every
// buffer to `onBuffer` on its own thread, in the format its source delivers. A capture that was
// interrupted stays silent; a new one takes its place.
class CaptureSource {
public:
    using BufferHandler = std::function<void(const PcmBuffer &)>;
    using InterruptionHandler = std::function<void(const QString &reason)>;

    virtual ~CaptureSource() = default;

    // Set before `start`.
    virtual void setOnBuffer(BufferHandler handler) = 0;
    // Set before `start`. Called once, on the capture's thread, when the sound server or the stream
    // went away after the start; never once `stop` has returned.
    virtual void setOnInterrupted(InterruptionHandler handler) = 0;
    // Throws when capture cannot start. `echoCancellation` only concerns the microphone.
    virtual QCoro::Task<> start(bool echoCancellation) = 0;
    // Never fails.
    virtual QCoro::Task<> stop() = 0;
    // While the conversation stands by, only what the wake check needs runs. From the main thread.
    virtual void setStandby(bool standby) { (void)standby; }
};
