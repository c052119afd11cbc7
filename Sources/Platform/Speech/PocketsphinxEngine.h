#pragma once

#include "Platform/Speech/CepstralMeanStore.h"
#include "Platform/Speech/SpeechEngine.h"

#include <QMutex>

#include <functional>

// The SpeechEngine over pocketsphinx. Installed locales are the models SpeechModelLocator finds;
// nothing can be downloaded, so a locale without a model (every Chinese one with Debian's
// packages) says so. Reservations are kept in this process. Each decoder starts from the cepstral
// mean its stream ended the last conversation on (see CepstralMeanStore).
class PocketsphinxEngine final : public SpeechEngine {
public:
    static constexpr int kMaximumReservedLocales = 3;

    // `modelRoot` gives the folder to search, read again on every call so a changed setting
    // counts; by default SpeechModelLocator::modelRoot. `means` keeps each stream's cepstral
    // mean; without it decoders start from the default mean and nothing is kept. Decoders load the
    // dictionary trimmed to the language model's words, kept in `dictionaryFolder` (by default
    // TrimmedDictionary::defaultFolder).
    explicit PocketsphinxEngine(std::function<QString()> modelRoot = {}, std::shared_ptr<CepstralMeanStore> means = {},
                                std::function<QString()> dictionaryFolder = {});

    QStringList installedLocales() override;
    QStringList reservedLocales() override;
    int maximumReservedLocales() override;
    void reserve(const QString &locale) override;
    bool release(const QString &locale) override;
    std::unique_ptr<SpeechInstallationRequest> assetInstallationRequest(const QString &locale) override;
    std::optional<AudioFormat> bestAvailableAudioFormat(const QString &locale) override;
    std::unique_ptr<SpeechDecoder> createDecoder(const QString &locale, bool partialResults,
                                                 const QString &stream) override;
    // Makes the locale's trimmed dictionary if it is not there yet (the first start would wait
    // for it otherwise). Slow the first time: call it off the main thread.
    void prepare(const QString &locale) override;

    // The user's text for a locale that has no model here.
    static QString missingModelMessage(const QString &locale);

private:
    std::function<QString()> m_modelRoot;
    std::shared_ptr<CepstralMeanStore> m_means;
    std::function<QString()> m_dictionaryFolder;
    QMutex m_lock; // guards m_reserved
    QStringList m_reserved;
};
