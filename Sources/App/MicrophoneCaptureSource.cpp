/*
 * Starts and stops the microphone synchronously, then completes the task at once.
 */
#include "App/MicrophoneCaptureSource.h"

QCoro::Task<> MicrophoneCaptureSource::start(bool echoCancellation)
{
    m_capture.start(echoCancellation);
    co_return;
}

QCoro::Task<> MicrophoneCaptureSource::stop()
{
    m_capture.stop();
    co_return;
}
