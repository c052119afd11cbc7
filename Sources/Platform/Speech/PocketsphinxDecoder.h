#pragma once

#include "Platform/Speech/SpeechDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct ps_decoder_s;

// A SpeechDecoder over pocketsphinx. Utterances are cut by pocketsphinx's voice-activity detector:
// a final result comes when it reports the end of speech. Times are stream-wide, so they count
// every sample fed since creation.
class PocketsphinxDecoder final : public SpeechDecoder {
public:
    // The running cepstral mean pocketsphinx normalises features by, one value per cepstral
    // coefficient (energy first).
    using CepstralMean = std::vector<float>;

    static constexpr double kDefaultVadThreshold = 2.0;

    struct Options {
        bool partialResults = false; // partial hypotheses while speech goes on
        // The cepstral mean to start from; empty keeps the model's own, which is far from live
        // input and spoils the first utterance.
        CepstralMean startingMean;
        // Called by finish() with the mean the stream settled on, when it heard enough speech.
        std::function<void(const CepstralMean &)> onSettledMean;
        // pocketsphinx's voice-activity threshold (log ratio of signal to noise level).
        double vadThreshold = kDefaultVadThreshold;
        // pocketsphinx arguments ("-maxhmmpf", "3000") in place of the tuned ones, to measure others.
        std::vector<std::pair<QByteArray, QByteArray>> arguments;
    };

    // Loads `model`; throws SpeechError (failed) when pocketsphinx cannot.
    PocketsphinxDecoder(const SpeechModel &model, Options options);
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

    // The mean the next utterance is normalised by.
    CepstralMean cepstralMean() const;

private:
    void feed(const int16_t *samples, int count, std::vector<SpeechResult> &results);
    void endUtterance(std::vector<SpeechResult> &results);
    void reportPartial(std::vector<SpeechResult> &results);

    // The parsed configuration may point into these: they live as long as the decoder.
    std::vector<std::pair<QByteArray, QByteArray>> m_arguments;
    ps_decoder_s *m_decoder = nullptr;
    bool m_partialResults;
    std::function<void(const CepstralMean &)> m_onSettledMean;
    qint64 m_speechSamples = 0; // over whole utterances
    double m_frameRate = 100.0;
    bool m_inUtterance = false;
    bool m_finished = false;
    qint64 m_samplesFed = 0;
    qint64 m_utteranceStartSample = 0;
    qint64 m_samplesSincePartial = 0;
    QString m_lastPartial;
    bool m_partialReported = false;
};
