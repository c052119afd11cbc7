#pragma once

#include "Model/SessionRecord.h"
#include "Model/TranscriptExporter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The saved conversations: one pretty-printed JSON file per conversation in the data root's
// "sessions" folder, published newest first. Main thread only; file work is synchronous.
class HistoryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SessionRecord> records READ records NOTIFY recordsChanged)

public:
    // Creates the folder, loads every readable file and marks conversations left in progress.
    explicit HistoryStore(QObject *parent = nullptr);

    const QList<SessionRecord> &records() const { return m_records; }
    QString dir() const { return m_dir; }

    // Writes the record's file and puts it into `records` (replacing the first entry with its
    // identifier, else at the front). Silent.
    void autosave(const SessionRecord &record);
    // Writes a new conversation's file and puts it at the front.
    void save(const SessionRecord &record);
    // Rewrites a listed conversation. A conversation no longer listed was deleted meanwhile: it
    // stays deleted, nothing is written and the audio archived for it is removed.
    void update(const SessionRecord &record);
    // Removes the conversation's file, its archived audio and its entries.
    void remove(const SessionRecord &record);

    // The text builders, in the user's locale and time zone.
    static QString markdown(const SessionRecord &record) { return TranscriptExporter().markdown(record); }
    static QString plainText(const SessionRecord &record) { return TranscriptExporter().plainText(record); }
    static QString clipboardText(const SessionRecord &record) { return TranscriptExporter().clipboardText(record); }
    static QString clipboardText(const QList<SessionRecord> &records) { return TranscriptExporter().clipboardText(records); }
    static QString srt(const SessionRecord &record, bool bilingual) { return TranscriptExporter().srt(record, bilingual); }

    // The file content of a record; nothing when a time or the duration is not finite.
    static std::optional<QByteArray> encode(const SessionRecord &record);
    static QString fileName(const SessionRecord &record);

signals:
    void recordsChanged();

private:
    void load();
    void recoverInterrupted();
    void persist(const SessionRecord &record);
    void write(const SessionRecord &record, const QByteArray &data);
    int indexOf(const QUuid &id) const;
    static QString describe(const SessionRecord &record);

    QList<SessionRecord> m_records;
    QString m_dir;
};
