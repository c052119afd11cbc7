#pragma once

#include "Model/Segment.h"
#include "Platform/Audio/AudioConverter.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Speech/SpeechResult.h"
#include "Speech/ReconcilerToken.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// Offline transcription of a whole recording into timed, scored word tokens, for the language
// reconciler. Runs synchronously on the calling thread (the reconciler's executor).
class RawRecordingReader;

class ReconcilerTranscription {
public:
    explicit ReconcilerTranscription(SpeechEngine &engine = SpeechEngine::shared());

    // The tokens of every final result of `samples16k` (mono, 16 kHz) in `localeId`, in order.
    // Throws SpeechError: modelUnavailable when the locale has no model here, failed otherwise.
    std::vector<ReconcilerToken> tokens(const std::vector<float> &samples16k, const QString &localeId) const;
    // The same transcript as lines, one per final result with text, timed from the first sample;
    // no translation, no channel. Throws as `tokens`, and SpeechError failed once `stop` is
    // requested (checked every second of audio).
    QList<Segment> lines(const std::vector<float> &samples16k, const QString &localeId,
                         const std::stop_token &stop = {}) const;
    // The same from a raw recording, read a second at a time: a recording of hours is never held
    // whole. A read that fails ends the audio there.
    QList<Segment> lines(const RawRecordingReader &recording, const QString &localeId,
                         const std::stop_token &stop = {}) const;

    // `buffer` in `format` through `converter`; nothing without either or on an error.
    static std::optional<PcmBuffer> convert(const PcmBuffer &buffer, AudioConverter *converter,
                                            const std::optional<AudioFormat> &format);

private:
    // Fills `out` with at most `count` samples from sample `first` on; answers how many.
    using ReadSamples = std::function<qint64(qint64 first, float *out, qint64 count)>;

    // The final results of `total` samples, and how many words they hold; logs what it took.
    std::vector<SpeechResult> finalResults(qint64 total, const ReadSamples &read, const QString &localeId, int &words,
                                           const std::stop_token &stop) const;
    static ReadSamples readFrom(const std::vector<float> &samples16k);
    static QList<Segment> linesOf(const std::vector<SpeechResult> &results);

    SpeechEngine &m_engine;
};
