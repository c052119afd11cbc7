#pragma once

#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

class Settings;

// Where a recogniser starts its running cepstral mean: the mean the same stream (a locale and a
// channel such as the microphone) settled on at the end of its last conversation, kept in the
// settings, else a default measured once on speech. Safe to call from any thread.
class CepstralMeanStore {
public:
    using Mean = std::vector<float>;

    // Keeps means in `settings`; without settings nothing is kept and the default is used.
    explicit CepstralMeanStore(std::shared_ptr<Settings> settings);

    // The mean to start `stream` of `locale` with; empty when there is none for the locale.
    Mean startingMean(const QString &locale, const QString &stream) const;
    // Remembers the mean `stream` ended on. A mean that is not plausible is ignored.
    void keep(const QString &locale, const QString &stream, const Mean &mean);

    // The default for a locale whose model has one, else empty.
    static Mean defaultMean(const QString &locale);
    // A mean of 13 finite values with a speech-like energy term.
    static bool isPlausible(const Mean &mean);

private:
    static QString key(const QString &locale, const QString &stream);

    std::shared_ptr<Settings> m_settings;
    mutable QMutex m_lock; // guards m_settings, used from decoder threads
};
