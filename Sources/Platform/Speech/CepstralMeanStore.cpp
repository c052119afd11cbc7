#include "Platform/Speech/CepstralMeanStore.h"

#include "Platform/Core/Settings.h"
#include "Platform/Speech/SpeechLocale.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kCoefficients = 13;
// The energy term of live input lies far above silence (near 0) and below clipping (near 90).
constexpr float kLowestEnergy = 20.0f;
constexpr float kHighestEnergy = 80.0f;

} // namespace

CepstralMeanStore::CepstralMeanStore(std::shared_ptr<Settings> settings) : m_settings(std::move(settings))
{
}

CepstralMeanStore::Mean CepstralMeanStore::defaultMean(const QString &locale)
{
    if (SpeechLocale::bcp47(locale) != u"en-US")
        return {};
    // The model's own starting mean (feat.params) has an energy term of 41; live speech settles
    // near 50.7, the average over the clean conversations of bench/bench_recognition_warm_start
    // (four flite and three festival voices, BM_SettledMean), which agrees with the 49-53 seen on
    // natural speech. Only the energy term is taken from there: the other terms depend on the
    // voice and the microphone, and synthetic voices would pull them away from natural speech.
    return {50.69f, -5.29f, -0.12f, 5.09f, 2.48f, -4.07f, -1.37f, -1.78f, -5.08f, -2.05f, -6.45f, -1.42f, 1.17f};
}

bool CepstralMeanStore::isPlausible(const Mean &mean)
{
    if (mean.size() != kCoefficients || !(mean[0] >= kLowestEnergy && mean[0] <= kHighestEnergy))
        return false;
    return std::all_of(mean.begin(), mean.end(),
                       [](float value) { return std::isfinite(value) && std::abs(value) < 100.0f; });
}

QString CepstralMeanStore::key(const QString &locale, const QString &stream)
{
    return QStringLiteral("speech/cepstralMean/") + SpeechLocale::bcp47(locale) + u'/' + stream;
}

CepstralMeanStore::Mean CepstralMeanStore::startingMean(const QString &locale, const QString &stream) const
{
    if (m_settings && !stream.isEmpty()) {
        QMutexLocker locker(&m_lock);
        Mean stored;
        for (const QString &value : m_settings->value(key(locale, stream)).toString().split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            stored.push_back(value.toFloat(&ok));
            if (!ok)
                break;
        }
        if (isPlausible(stored))
            return stored;
    }
    return defaultMean(locale);
}

void CepstralMeanStore::keep(const QString &locale, const QString &stream, const Mean &mean)
{
    if (!m_settings || stream.isEmpty() || !isPlausible(mean))
        return;
    QStringList values;
    for (float value : mean)
        values.append(QString::number(value, 'f', 2));
    QMutexLocker locker(&m_lock);
    m_settings->setValue(key(locale, stream), values.join(u','));
    m_settings->sync();
}
