/*
 * Adapts MicrophoneCapture to the CaptureSource interface, forwarding handlers, standby, start and
 * stop to one owned capture.
 */
#pragma once

#include "App/CaptureSource.h"
#include "Audio/MicrophoneCapture.h"

// The microphone capture as the controller uses it.
class MicrophoneCaptureSource final : public CaptureSource {
public:
    // Handlers go through the capture's onBuffer and onInterrupted set() calls rather than plain
    // assignment.
    void setOnBuffer(BufferHandler handler) override { m_capture.onBuffer.set(std::move(handler)); }
    void setOnInterrupted(InterruptionHandler handler) override { m_capture.onInterrupted.set(std::move(handler)); }
    QCoro::Task<> start(bool echoCancellation) override;
    QCoro::Task<> stop() override;
    void setStandby(bool standby) override { m_capture.setStandby(standby); }

private:
    MicrophoneCapture m_capture;
};
