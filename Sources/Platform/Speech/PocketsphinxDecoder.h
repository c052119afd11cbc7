#pragma once

#include "Platform/Speech/SpeechDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"

#include <QString>

#include <memory>

struct ps_decoder_s;

// A SpeechDecoder over pocketsphinx. Utterances are cut by pocketsphinx's voice-activity detector:
// a final result comes when it reports the end of speech. Times are stream-wide, so they count
// every sample fed since creation.
class PocketsphinxDecoder final : public SpeechDecoder {
public:
    // Loads `model`; throws SpeechError (failed) when pocketsphinx cannot. With `partialResults`,
    // partial hypotheses are reported while speech goes on.
    PocketsphinxDecoder(const SpeechModel &model, bool partialResults);
    ~PocketsphinxDecoder() override;

    PocketsphinxDecoder(const PocketsphinxDecoder &) = delete;
    PocketsphinxDecoder &operator=(const PocketsphinxDecoder &) = delete;

    AudioFormat audioFormat() const override;
    std::vector<SpeechResult> process(const PcmBuffer &buffer) override;
    std::vector<SpeechResult> finish() override;

    // A recognised word as shown to the user: "word(2)" loses its pronunciation variant, and
    // silences and fillers ("<s>", "<sil>", "[NOISE]", "++UH++") give an empty string.
    static QString cleanWord(const char *word);
    // Words joined by spaces, with the sentence's first letter and the pronoun "I" capitalised.
    static QString sentenceText(const std::vector<QString> &words);

private:
    void feed(const int16_t *samples, int count, std::vector<SpeechResult> &results);
    void endUtterance(std::vector<SpeechResult> &results);
    void reportPartial(std::vector<SpeechResult> &results);

    ps_decoder_s *m_decoder = nullptr;
    bool m_partialResults;
    double m_frameRate = 100.0;
    bool m_inUtterance = false;
    bool m_finished = false;
    qint64 m_samplesFed = 0;
    qint64 m_utteranceStartSample = 0;
    qint64 m_samplesSincePartial = 0;
    QString m_lastPartial;
    bool m_partialReported = false;
};
