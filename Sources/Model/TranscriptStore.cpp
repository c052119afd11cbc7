/*
 * Holds the live transcript and announces each change through a signal. Setters for the finished
 * lines, each channel's partial text and each channel's draft translation emit every time, even
 * when the value is unchanged. The set of failed translations emits only on a real change.
 * setChinese and setTranslationFailed work together: an arriving translation clears the line's
 * failure, and a failure is kept only for a line still in the list.
 */
#include "Model/TranscriptStore.h"

#include <algorithm>

#include <QStringList>

TranscriptStore::TranscriptStore(QObject *parent) : QObject(parent)
{
}

void TranscriptStore::setSegments(QList<Segment> segments)
{
    m_segments = std::move(segments);
    emit segmentsChanged();
}

void TranscriptStore::appendSegment(Segment segment)
{
    m_segments.append(std::move(segment));
    emit segmentsChanged();
}

void TranscriptStore::setVolatiles(ChannelTexts volatiles)
{
    m_volatiles = std::move(volatiles);
    emit volatilesChanged();
}

void TranscriptStore::setVolatile(AudioChannel channel, const QString &text)
{
    m_volatiles.insert(channel, text);
    emit volatilesChanged();
}

void TranscriptStore::removeVolatile(AudioChannel channel)
{
    m_volatiles.remove(channel);
    emit volatilesChanged();
}

void TranscriptStore::setVolatileDrafts(ChannelTexts drafts)
{
    m_volatileDrafts = std::move(drafts);
    emit volatileDraftsChanged();
}

void TranscriptStore::setVolatileDraft(AudioChannel channel, const QString &text)
{
    m_volatileDrafts.insert(channel, text);
    emit volatileDraftsChanged();
}

void TranscriptStore::removeVolatileDraft(AudioChannel channel)
{
    m_volatileDrafts.remove(channel);
    emit volatileDraftsChanged();
}

void TranscriptStore::clear()
{
    // Each setter emits its own signal, so listeners see the lines cleared before the partial
    // lines and the drafts.
    setSegments({});
    setVolatiles({});
    setVolatileDrafts({});
    if (!m_translationFailures.isEmpty()) {
        m_translationFailures.clear();
        emit translationFailuresChanged();
    }
}

void TranscriptStore::setTranslationFailed(const QUuid &id, bool failed)
{
    // Only lines of this transcript have a state here.
    if (failed && std::none_of(m_segments.cbegin(), m_segments.cend(), [&id](const Segment &s) { return s.id == id; }))
        return;
    // QSet::remove reports whether anything was removed, so clearing an unmarked line, or marking
    // one already marked, emits nothing.
    const bool changed = failed ? !m_translationFailures.contains(id) : m_translationFailures.remove(id);
    if (failed)
        m_translationFailures.insert(id);
    if (changed)
        emit translationFailuresChanged();
}

void TranscriptStore::setChinese(const QString &text, const QUuid &id)
{
    for (Segment &segment : m_segments) {
        if (segment.id == id) {
            segment.chinese = text;
            // segmentsChanged is emitted before the failure is cleared, so a listener to it still
            // sees the line marked as failed.
            emit segmentsChanged();
            setTranslationFailed(id, false);
            return;
        }
    }
}

QString TranscriptStore::volatileLine() const
{
    return joinedLine(m_volatiles);
}

QString TranscriptStore::draftLine() const
{
    return joinedLine(m_volatileDrafts);
}

QString TranscriptStore::joinedLine(const ChannelTexts &texts)
{
    QStringList parts;
    // Channels are visited in allAudioChannels order, not the map's order; empty texts are
    // dropped, so a single text gets no separator.
    for (AudioChannel channel : allAudioChannels) {
        const QString text = texts.value(channel);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QString::fromUtf8(kSeparator));
}
