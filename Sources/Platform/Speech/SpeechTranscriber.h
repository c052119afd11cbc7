#pragma once

#include "Platform/Core/AsyncQueue.h"
#include "Platform/Speech/SpeechResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The transcription module of a SpeechAnalyzer: which locale, whether partial results are
// wanted, and the sequence of its results, read on the main thread.
class SpeechTranscriber {
public:
    enum class Preset {
        progressiveTranscription, // partial results while speech goes on, then final ones
        offlineTranscription,     // final results only
    };

    SpeechTranscriber(const QString &locale, Preset preset);

    const QString &locale() const { return m_locale; }
    // The audio stream it hears (a channel name), for the engine's decoder; empty by default.
    const QString &stream() const { return m_stream; }
    void setStream(const QString &stream) { m_stream = stream; }
    bool reportsVolatileResults() const { return m_preset == Preset::progressiveTranscription; }

    // The next result in order; nothing when the sequence has ended. Throws SpeechError when the
    // sequence failed. Main thread; one reader.
    QCoro::Task<std::optional<SpeechResult>> nextResult();

    // Main thread, for the analyzer (and fakes in tests).
    void deliver(SpeechResult result);
    void fail(const QString &reason);
    void finishResults();

private:
    struct Event {
        std::optional<SpeechResult> result;
        QString error;
    };

    QString m_locale;
    QString m_stream;
    Preset m_preset;
    AsyncQueue<Event> m_results;
};
