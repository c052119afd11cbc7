/*
 * Forwards each VoiceGate call to the owned VoiceActivityDetector and awaits the QFuture it
 * returns, so callers get coroutine tasks; no logic of its own.
 */
#include "App/VoiceActivityGate.h"

#include <QCoroFuture>

VoiceActivityGate::VoiceActivityGate(std::unique_ptr<VoiceActivityDetector> detector) : m_detector(std::move(detector))
{
}

QCoro::Task<> VoiceActivityGate::prepare()
{
    co_await m_detector->prepare();
}

QCoro::Task<> VoiceActivityGate::reset()
{
    co_await m_detector->reset();
}

QCoro::Task<std::optional<bool>> VoiceActivityGate::containsSpeech(std::vector<float> samples)
{
    co_return co_await m_detector->containsSpeech(std::move(samples));
}
