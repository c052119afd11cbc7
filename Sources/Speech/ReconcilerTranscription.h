#pragma once

#include "Platform/Audio/AudioConverter.h"
#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Speech/ReconcilerToken.h"

#include <QString>

#include <optional>
#include <vector>

// Offline transcription of a whole recording into timed, scored word tokens, for the language
// reconciler. Runs synchronously on the calling thread (the reconciler's executor).
class ReconcilerTranscription {
public:
    explicit ReconcilerTranscription(SpeechEngine &engine = SpeechEngine::shared());

    // The tokens of every final result of `samples16k` (mono, 16 kHz) in `localeId`, in order.
    // Throws SpeechError: modelUnavailable when the locale has no model here, failed otherwise.
    std::vector<ReconcilerToken> tokens(const std::vector<float> &samples16k, const QString &localeId) const;

    // `buffer` in `format` through `converter`; nothing without either or on an error.
    static std::optional<PcmBuffer> convert(const PcmBuffer &buffer, AudioConverter *converter,
                                            const std::optional<AudioFormat> &format);

private:
    SpeechEngine &m_engine;
};
