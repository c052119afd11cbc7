#pragma once

#include "Model/SessionRecord.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class Clock;
class HistoryStore;

// Lines that were saved with their conversation before their translation arrived. When it does
// (the translator keeps trying after the conversation ended, or the lines are picked up again
// after a relaunch), the saved conversation is updated. The translations are written together, no
// more often than a running conversation is autosaved, so a long backlog costs a few rewrites of
// its file, not one per line. A rewrite of a conversation from an older copy (the after-session
// analysis) gets the translations put back. Main thread only.
class LateTranslations : public QObject {
    Q_OBJECT

public:
    // The autosave cadence of a running conversation.
    static constexpr double writeInterval = 20.0;

    LateTranslations(HistoryStore &history, Clock &clock, QObject *parent = nullptr);
    // Writes what has arrived and is not written yet.
    ~LateTranslations() override;

    // Notes the record's lines that have no translation yet.
    void expect(const SessionRecord &record);
    // The lines of saved conversations (not in progress) that still have no translation and are
    // not noted yet, after a relaunch or a recovery: noted like those of a conversation that just
    // ended, and answered as text and identifier for the translator.
    QList<std::pair<QString, QUuid>> resume(const QList<SessionRecord> &records);
    // Takes the translation for the saved conversation that holds the line: written at once when
    // the last write is `writeInterval` ago, else with the others at the next write. False when no
    // saved conversation waits for it.
    bool deliver(const QUuid &line, const QString &chinese);
    // The conversation was written again from a copy older than the translations that arrived.
    void reapply(const QUuid &recordID);
    // Writes every translation that has arrived and is not written yet.
    void flush();

    int expectedCount() const { return int(m_recordOf.size()); }
    // Translations that have arrived and wait for the next write.
    int unwrittenCount() const;

private:
    // Sets the translations into the listed record and updates it; false when it is not listed.
    bool write(const QUuid &recordID, const QHash<QUuid, QString> &translations);
    static bool awaitsTranslation(const Segment &line);
    static QCoro::Task<> flushLater(QPointer<LateTranslations> self, Clock &clock, double delay);

    HistoryStore &m_history;
    Clock &m_clock;
    // Line identifier to the conversation that waits for its translation.
    QHash<QUuid, QUuid> m_recordOf;
    // Conversations that just ended: their after-session work may still rewrite them.
    QSet<QUuid> m_justEnded;
    // Translations of those conversations, until their after-session work is over.
    QHash<QUuid, QHash<QUuid, QString>> m_arrived;
    // Translations that arrived and are not written yet, by conversation.
    QHash<QUuid, QHash<QUuid, QString>> m_unwritten;
    std::optional<double> m_lastWrite;
    bool m_flushScheduled = false;
};
