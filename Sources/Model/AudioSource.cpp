/*
 * Gives each listening source its stored raw text, display title and symbol name, and turns a
 * stored raw text back into a source.
 */
#include "Model/AudioSource.h"

QString rawValue(AudioSource source)
{
    switch (source) {
    case AudioSource::microphone: return QStringLiteral("microphone");
    case AudioSource::system: return QStringLiteral("system");
    case AudioSource::both: return QStringLiteral("both");
    }
    // Reached only for a value outside the three enumerators; the result is then an empty string.
    return {};
}

QString title(AudioSource source)
{
    switch (source) {
    case AudioSource::microphone: return QStringLiteral("听我说");
    case AudioSource::system: return QStringLiteral("听电脑");
    case AudioSource::both: return QStringLiteral("同时听");
    }
    return {};
}

QString icon(AudioSource source)
{
    switch (source) {
    case AudioSource::microphone: return QStringLiteral("mic.fill");
    case AudioSource::system: return QStringLiteral("play.laptopcomputer");
    case AudioSource::both: return QStringLiteral("person.wave.2.fill");
    }
    return {};
}

// Matching is exact and case-sensitive over the sources in declaration order; a text matching none
// gives nothing.
std::optional<AudioSource> audioSourceFromRaw(const QString &raw)
{
    for (AudioSource source : allAudioSources) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}
