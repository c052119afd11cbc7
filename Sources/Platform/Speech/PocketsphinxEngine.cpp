/*
 * Pocketsphinx engine that finds installed models through SpeechModelLocator, reading the model
 * root and dictionary folder again on every call. Locale reservations are kept in an in-process
 * list under m_lock, capped at kMaximumReservedLocales. createDecoder swaps the model's dictionary
 * for the trimmed one and seeds the decoder with the stream's stored cepstral mean. For a named
 * stream, it also passes a callback that writes the settled mean back to the store when the
 * decoder finishes. shared() hands out one engine whose store is backed by Settings.
 */
#include "Platform/Speech/PocketsphinxEngine.h"

#include "Platform/Core/Settings.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechLocale.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Platform/Speech/TrimmedDictionary.h"

// Each empty argument falls back to a default, and means becomes a store without settings. m_means
// is therefore never null, and createDecoder calls it without checking.
PocketsphinxEngine::PocketsphinxEngine(std::function<QString()> modelRoot, std::shared_ptr<CepstralMeanStore> means,
                                       std::function<QString()> dictionaryFolder)
    : m_modelRoot(modelRoot ? std::move(modelRoot) : std::function<QString()>(&SpeechModelLocator::modelRoot))
    , m_means(means ? std::move(means) : std::make_shared<CepstralMeanStore>(nullptr))
    , m_dictionaryFolder(dictionaryFolder ? std::move(dictionaryFolder)
                                          : std::function<QString()>(&TrimmedDictionary::defaultFolder))
{
}

void PocketsphinxEngine::prepare(const QString &locale)
{
    // A locale without a model is skipped quietly. forModel is called only so the trimmed
    // dictionary exists before createDecoder needs it; its result is dropped.
    if (const auto model = SpeechModelLocator::modelIn(m_modelRoot(), locale))
        TrimmedDictionary::forModel(*model, m_dictionaryFolder());
}

QStringList PocketsphinxEngine::installedLocales()
{
    QStringList locales;
    for (const SpeechModel &model : SpeechModelLocator::modelsIn(m_modelRoot()))
        locales.append(model.locale);
    return locales;
}

QStringList PocketsphinxEngine::reservedLocales()
{
    QMutexLocker locker(&m_lock);
    return m_reserved;
}

int PocketsphinxEngine::maximumReservedLocales()
{
    return kMaximumReservedLocales;
}

void PocketsphinxEngine::reserve(const QString &locale)
{
    // Identifiers are compared in their bcp47 form, and release converts the same way, so it
    // removes what reserve added.
    const QString id = SpeechLocale::bcp47(locale);
    // installedLocales scans the model root before m_lock is taken, because only m_reserved needs
    // the lock.
    if (!installedLocales().contains(id))
        throw SpeechError(SpeechError::Kind::modelUnavailable, missingModelMessage(id));
    QMutexLocker locker(&m_lock);
    // Reserving a locale twice does nothing, so duplicates never count toward the limit of 3; a
    // fourth distinct locale throws.
    if (m_reserved.contains(id))
        return;
    if (m_reserved.size() >= kMaximumReservedLocales)
        throw SpeechError(SpeechError::Kind::failed, QStringLiteral("识别语言预留已满"));
    m_reserved.append(id);
}

bool PocketsphinxEngine::release(const QString &locale)
{
    QMutexLocker locker(&m_lock);
    return m_reserved.removeAll(SpeechLocale::bcp47(locale)) > 0;
}

std::unique_ptr<SpeechInstallationRequest> PocketsphinxEngine::assetInstallationRequest(const QString &locale)
{
    // Nothing is ever downloaded: an installed model needs no request, so nullptr is returned, and
    // a missing one throws modelUnavailable.
    if (!SpeechModelLocator::modelIn(m_modelRoot(), locale))
        throw SpeechError(SpeechError::Kind::modelUnavailable, missingModelMessage(SpeechLocale::bcp47(locale)));
    return nullptr;
}

std::optional<AudioFormat> PocketsphinxEngine::bestAvailableAudioFormat(const QString &locale)
{
    if (!SpeechModelLocator::modelIn(m_modelRoot(), locale))
        return std::nullopt;
    // Matches PocketsphinxDecoder::audioFormat, which is 16 kHz mono float.
    return AudioFormat::float32(16000.0, 1);
}

std::unique_ptr<SpeechDecoder> PocketsphinxEngine::createDecoder(const QString &locale, bool partialResults,
                                                                 const QString &stream)
{
    const auto model = SpeechModelLocator::modelIn(m_modelRoot(), locale);
    if (!model)
        throw SpeechError(SpeechError::Kind::modelUnavailable, missingModelMessage(SpeechLocale::bcp47(locale)));
    // The decoder loads a copy of the model whose dictionary points at the trimmed file; the
    // located model is left as it is.
    SpeechModel trimmed = *model;
    trimmed.dictionary = TrimmedDictionary::forModel(*model, m_dictionaryFolder());
    PocketsphinxDecoder::Options options;
    options.partialResults = partialResults;
    // The model's own locale, not the argument as given, keys both this lookup and the later keep,
    // so they use the same key.
    options.startingMean = m_means->startingMean(model->locale, stream);
    // An empty stream still gets a starting mean but no callback, so whatever mean it settles on
    // is never kept.
    if (!stream.isEmpty()) {
        // The store outlives the decoder: the engine keeps it, and the shared engine is never freed.
        options.onSettledMean = [means = m_means, locale = model->locale,
                                 stream](const PocketsphinxDecoder::CepstralMean &mean) {
            // The lambda holds its own copies of the store pointer, locale and stream, so it never
            // refers back to the engine.
            means->keep(locale, stream, mean);
        };
    }
    return std::make_unique<PocketsphinxDecoder>(trimmed, std::move(options));
}

QString PocketsphinxEngine::missingModelMessage(const QString &locale)
{
    return QStringLiteral("这台电脑上没有“%1”的语音识别模型，也无法下载。请安装该语言的 pocketsphinx 模型，"
                          "或在设置中选择已安装模型的语言。")
        .arg(locale);
}

// The engine's store is backed by a fresh Settings object, so settled means persist between
// conversations.
SpeechEngine &SpeechEngine::shared()
{
    // Leaked on purpose: worker threads may still use it while the process exits.
    static PocketsphinxEngine *engine =
        new PocketsphinxEngine({}, std::make_shared<CepstralMeanStore>(std::make_shared<Settings>()));
    return *engine;
}
