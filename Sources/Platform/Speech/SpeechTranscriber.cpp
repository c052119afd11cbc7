/*
 * Carries a transcriber's results to one reader through a queue: deliver adds a result, fail adds
 * an error event and then closes the queue, and finishResults only closes it.
 */
#include "Platform/Speech/SpeechTranscriber.h"

#include "Platform/Speech/SpeechError.h"

SpeechTranscriber::SpeechTranscriber(const QString &locale, Preset preset) : m_locale(locale), m_preset(preset)
{
}

QCoro::Task<std::optional<SpeechResult>> SpeechTranscriber::nextResult()
{
    std::optional<Event> event = co_await m_results.next();
    if (!event)
        co_return std::nullopt;
    // An event without a result is a failure, raised to the reader as SpeechError.
    if (!event->result)
        throw SpeechError(SpeechError::Kind::failed, event->error);
    co_return std::move(event->result);
}

void SpeechTranscriber::deliver(SpeechResult result)
{
    m_results.push(Event{std::move(result), {}});
}

void SpeechTranscriber::fail(const QString &reason)
{
    m_results.push(Event{std::nullopt, reason});
    m_results.close();
}

void SpeechTranscriber::finishResults()
{
    m_results.close();
}
