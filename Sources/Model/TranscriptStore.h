#pragma once

#include "Model/AudioChannel.h"
#include "Model/Segment.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

using ChannelTexts = QMap<AudioChannel, QString>;

// The live transcript of the conversation in progress: finished lines, each channel's partial
// line and each channel's draft translation. Main thread only; every assignment notifies.
class TranscriptStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Segment> segments READ segments WRITE setSegments NOTIFY segmentsChanged)
    Q_PROPERTY(ChannelTexts volatiles READ volatiles WRITE setVolatiles NOTIFY volatilesChanged)
    Q_PROPERTY(ChannelTexts volatileDrafts READ volatileDrafts WRITE setVolatileDrafts NOTIFY volatileDraftsChanged)

public:
    static constexpr auto kSeparator = "  ·  ";

    explicit TranscriptStore(QObject *parent = nullptr);

    const QList<Segment> &segments() const { return m_segments; }
    void setSegments(QList<Segment> segments);
    void appendSegment(Segment segment);

    const ChannelTexts &volatiles() const { return m_volatiles; }
    void setVolatiles(ChannelTexts volatiles);
    void setVolatile(AudioChannel channel, const QString &text);
    void removeVolatile(AudioChannel channel);

    const ChannelTexts &volatileDrafts() const { return m_volatileDrafts; }
    void setVolatileDrafts(ChannelTexts drafts);
    void setVolatileDraft(AudioChannel channel, const QString &text);
    void removeVolatileDraft(AudioChannel channel);

    // Empties the lines, the partial lines and the drafts, in that order, and the failure states.
    void clear();
    // Sets the translation of the first line with this identifier; nothing when there is none.
    void setChinese(const QString &text, const QUuid &id);

    // Lines whose translation failed the last time it was tried: a state of the line, never its
    // text. A translation that arrives clears it.
    const QSet<QUuid> &translationFailures() const { return m_translationFailures; }
    // Marking a line that is not in the transcript does nothing.
    void setTranslationFailed(const QUuid &id, bool failed);

    // The partial lines joined for display, microphone first.
    QString volatileLine() const;
    // The same over the draft translations.
    QString draftLine() const;

    static QString joinedLine(const ChannelTexts &texts);

signals:
    void segmentsChanged();
    void volatilesChanged();
    void volatileDraftsChanged();
    void translationFailuresChanged();

private:
    QList<Segment> m_segments;
    ChannelTexts m_volatiles;
    ChannelTexts m_volatileDrafts;
    QSet<QUuid> m_translationFailures;
};
