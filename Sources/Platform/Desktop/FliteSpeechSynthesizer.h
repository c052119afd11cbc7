#pragma once

#include "Platform/Desktop/SpeechSynthesizer.h"

#include <memory>

class QTextToSpeech;

// Qt TextToSpeech with the flite engine. No other engine is ever created: without flite the
// synthesiser is unavailable. Main thread only.
class FliteSpeechSynthesizer final : public SpeechSynthesizer {
public:
    FliteSpeechSynthesizer();
    ~FliteSpeechSynthesizer() override;

    bool isAvailable() const override;
    void stopImmediately() override;
    void speak(const QString &text, const QString &language, double rate) override;

private:
    std::unique_ptr<QTextToSpeech> m_engine;
};
