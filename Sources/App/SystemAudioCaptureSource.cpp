#include "App/SystemAudioCaptureSource.h"

// Echo cancellation concerns the microphone only.
QCoro::Task<> SystemAudioCaptureSource::start(bool)
{
    co_await m_capture.start();
}

QCoro::Task<> SystemAudioCaptureSource::stop()
{
    co_await m_capture.stop();
}
