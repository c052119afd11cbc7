#pragma once

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Speech/SpeechDecoder.h"
#include "Platform/Speech/SpeechInstallationRequest.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The recognition engine of this computer: its model inventory (installed and reserved locales,
// installation) and its decoders. Locales are BCP 47 identifiers. Safe to call from any thread.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Locales whose model is on this computer.
    virtual QStringList installedLocales() = 0;

    // Locales held for this application, oldest first, and how many it may hold.
    virtual QStringList reservedLocales() = 0;
    virtual int maximumReservedLocales() = 0;
    // Throws SpeechError when the locale cannot be reserved.
    virtual void reserve(const QString &locale) = 0;
    // False when the locale was not reserved.
    virtual bool release(const QString &locale) = 0;

    // Nothing when the locale's model is present. Throws SpeechError (modelUnavailable) when it is
    // missing and cannot be installed.
    virtual std::unique_ptr<SpeechInstallationRequest> assetInstallationRequest(const QString &locale) = 0;

    // The audio format its decoders take for `locale`; nothing when it has none for it.
    virtual std::optional<AudioFormat> bestAvailableAudioFormat(const QString &locale) = 0;
    // A decoder for `locale`, ready for audio; slow (it loads the model). `stream` names the audio
    // it will hear (a channel such as "microphone"), so that what it learns about that audio
    // carries over to the next conversation; empty for a one-off decoder. Throws SpeechError.
    virtual std::unique_ptr<SpeechDecoder> createDecoder(const QString &locale, bool partialResults,
                                                         const QString &stream) = 0;

    // Readies what the first decoder of `locale` would otherwise make while loading; may be slow.
    virtual void prepare(const QString &) {}

    // The engine of the application: pocketsphinx with the models found on disk.
    static SpeechEngine &shared();
};
