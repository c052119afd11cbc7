/*
 * Adapts the system-audio capture to the controller's `CaptureSource` interface by passing
 * handlers, standby, start and stop through to one owned `SystemAudioCapture`.
 */
#pragma once

#include "App/CaptureSource.h"
#include "Audio/SystemAudioCapture.h"

class Clock;

// The computer-audio capture as the controller uses it.
class SystemAudioCaptureSource final : public CaptureSource {
public:
    explicit SystemAudioCaptureSource(Clock &clock) : m_capture(clock) {}
    void setOnBuffer(BufferHandler handler) override { m_capture.onBuffer.set(std::move(handler)); }
    void setOnInterrupted(InterruptionHandler handler) override { m_capture.onInterrupted.set(std::move(handler)); }
    // The echo-cancellation flag is ignored; start only awaits the capture's own start.
    QCoro::Task<> start(bool echoCancellation) override;
    QCoro::Task<> stop() override;
    void setStandby(bool standby) override { m_capture.setStandby(standby); }

private:
    SystemAudioCapture m_capture;
};
