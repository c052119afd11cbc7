#pragma once

#include "Model/SessionRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <utility>

class HistoryStore;

// Lines that were saved with their conversation before their translation arrived. When it does
// (the translator keeps trying after the conversation ended), the saved conversation is updated.
// A rewrite of that conversation from an older copy (the after-session analysis) gets the
// translations put back. Main thread only.
class LateTranslations : public QObject {
    Q_OBJECT

public:
    explicit LateTranslations(HistoryStore &history, QObject *parent = nullptr);
    // Writes what a batch still holds.
    ~LateTranslations() override;

    // Notes the record's lines that have no translation yet.
    void expect(const SessionRecord &record);
    // The lines of saved conversations (not in progress) that still have no translation, after a
    // relaunch too: noted like those of a conversation that just ended, and answered as text and
    // identifier for the translator. Their translations are written a batch at a time, so a long
    // backlog does not rewrite a conversation's file for every line.
    QList<std::pair<QString, QUuid>> resume(const QList<SessionRecord> &records);
    // Writes the translation into the saved conversation that holds the line; false when no
    // saved conversation waits for it.
    bool deliver(const QUuid &line, const QString &chinese);
    // The conversation was written again from a copy older than the translations that arrived.
    void reapply(const QUuid &recordID);

    int expectedCount() const { return int(m_recordOf.size()); }

private:
    // Sets the translations into the listed record and updates it; false when it is not listed.
    bool write(const QUuid &recordID, const QHash<QUuid, QString> &translations);
    static bool awaitsTranslation(const Segment &line);

    HistoryStore &m_history;
    // Line identifier to the conversation that waits for its translation.
    QHash<QUuid, QUuid> m_recordOf;
    // Translations written late, by conversation, until its after-session work is over.
    QHash<QUuid, QHash<QUuid, QString>> m_arrived;
    // Resumed conversations: how many of their lines are still expected, and the translations
    // that arrived and are not written yet.
    QHash<QUuid, int> m_resumedLeft;
    QHash<QUuid, QHash<QUuid, QString>> m_unwritten;
};
