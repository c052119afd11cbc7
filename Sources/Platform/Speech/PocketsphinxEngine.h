#pragma once

#include "Platform/Speech/SpeechEngine.h"

#include <QMutex>

#include <functional>

// The SpeechEngine over pocketsphinx. Installed locales are the models SpeechModelLocator finds;
// nothing can be downloaded, so a locale without a model (every Chinese one with Debian's
// packages) says so. Reservations are kept in this process.
class PocketsphinxEngine final : public SpeechEngine {
public:
    static constexpr int kMaximumReservedLocales = 3;

    // `modelRoot` gives the folder to search, read again on every call so a changed setting
    // counts; by default SpeechModelLocator::modelRoot.
    explicit PocketsphinxEngine(std::function<QString()> modelRoot = {});

    QStringList installedLocales() override;
    QStringList reservedLocales() override;
    int maximumReservedLocales() override;
    void reserve(const QString &locale) override;
    bool release(const QString &locale) override;
    std::unique_ptr<SpeechInstallationRequest> assetInstallationRequest(const QString &locale) override;
    std::optional<AudioFormat> bestAvailableAudioFormat(const QString &locale) override;
    std::unique_ptr<SpeechDecoder> createDecoder(const QString &locale, bool partialResults) override;

    // The user's text for a locale that has no model here.
    static QString missingModelMessage(const QString &locale);

private:
    std::function<QString()> m_modelRoot;
    QMutex m_lock; // guards m_reserved
    QStringList m_reserved;
};
