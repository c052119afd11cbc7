#pragma once

#include <QString>

// Text-to-speech as the pronunciation needs it.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    // False when there is no engine to speak with.
    virtual bool isAvailable() const = 0;
    // Cuts off whatever is being spoken, mid-word.
    virtual void stopImmediately() = 0;
    // Speaks `text` with the engine's voice for `language` (a BCP 47 tag such as "en-US"; the
    // engine's default voice when it has none) at `rate`, where 0 is slowest, 0.5 normal and 1
    // fastest. Failures are not reported.
    virtual void speak(const QString &text, const QString &language, double rate) = 0;
};
