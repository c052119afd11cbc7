#pragma once

#include "Model/SessionRecord.h"
#include "Model/TranscriptExporter.h"
#include "Platform/Core/SerialExecutor.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// The saved conversations: one pretty-printed JSON file per conversation in the data root's
// "sessions" folder, published newest first. Main thread only. The files are read on worker
// threads, so a long history never holds up the launch; writes are synchronous.
class HistoryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SessionRecord> records READ records NOTIFY recordsChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loaded)

public:
    // Creates the folder and starts reading every file. The records arrive from the event loop
    // (`recordsChanged`, then `loaded`), with conversations left in progress marked.
    explicit HistoryStore(QObject *parent = nullptr);

    // The largest conversation file read, and so the largest written: a file the history could
    // not read back would lose the conversation at the next launch.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    const QList<SessionRecord> &records() const { return m_records; }
    QString dir() const { return m_dir; }
    // Whether the folder exists and takes new files; false leaves every save failing.
    bool folderUsable() const { return m_folderUsable; }
    // Names of the files in the folder that could not be read (left as they are), once loaded.
    const QStringList &unreadableFiles() const { return m_unreadable; }
    // Whether the saved files have been read. Until then `records` holds only what was written
    // meanwhile; those records win over their older files when the rest arrives.
    bool isLoaded() const { return m_loaded; }

    // Each write below first retries the records whose last write failed. A record whose write
    // fails is still listed (it stays in memory), logged with ❌, reported by `saveFailed`, and
    // written again at the next write or `retryUnsaved`. Each returns false when the record's
    // file could not be written.

    // Writes the record's file and puts it into `records` (replacing the first entry with its
    // identifier, else at the front). Silent when it works.
    bool autosave(const SessionRecord &record);
    // Writes a new conversation's file and puts it at the front.
    bool save(const SessionRecord &record);
    // Rewrites a listed conversation. A conversation no longer listed was deleted meanwhile: it
    // stays deleted, nothing is written and the audio archived for it is removed. Before the
    // history has arrived, an unlisted conversation not deleted meanwhile is written and listed.
    bool update(const SessionRecord &record);
    // As `update` for a listed conversation, with the encoding and the writing on a worker thread,
    // for a write nobody waits for (translations that arrive late) of a conversation that may be
    // long: the listed record changes at once, its file once the worker is done. A later write of
    // the same conversation is never overtaken by it. What makes the conversation too long for one
    // file stays in memory and is only logged: `tooLargeToSave` speaks of one being recorded.
    // Anything else goes to `update`.
    bool updateInBackground(const SessionRecord &record);
    // Waits until the writes on the worker thread are on disk.
    void finishBackgroundWrites();
    // Writes again every listed record whose last write failed; true when none is left that a
    // retry could write (a record too long for one file waits for its next change instead). A
    // record whose failed write was on the worker thread is retried there: false while it is
    // written, `unsavedWritten` once every record is on disk.
    bool retryUnsaved();
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    // Whether this record's last write failed (it is in memory only).
    bool isUnsaved(const QUuid &id) const { return m_unsaved.contains(id); }
    // The listed position of the record with this identifier, or -1.
    int indexOf(const QUuid &id) const;
    // Removes the conversation's file, the file it was read from and every copy of it in the
    // folder (another file that reads as the same conversation), each only while it still holds
    // this conversation, its archived audio and its entries. `removing` is told first, so whatever else belongs to it
    // goes before its file does.
    void remove(const SessionRecord &record);

    // The text builders, in the user's locale and time zone.
    static QString markdown(const SessionRecord &record) { return TranscriptExporter().markdown(record); }
    static QString plainText(const SessionRecord &record) { return TranscriptExporter().plainText(record); }
    static QString clipboardText(const SessionRecord &record) { return TranscriptExporter().clipboardText(record); }
    static QString clipboardText(const QList<SessionRecord> &records)
    {
        return TranscriptExporter().clipboardText(records);
    }
    static QString srt(const SessionRecord &record, bool bilingual)
    {
        return TranscriptExporter().srt(record, bilingual);
    }

    // The file content of a record, pretty-printed unless that is more than `maxFileBytes`;
    // nothing when a time or the duration is not finite.
    static std::optional<QByteArray> encode(const SessionRecord &record);
    static QString fileName(const SessionRecord &record);

signals:
    void recordsChanged();
    // The saved files have been read and their records are listed. Emitted once.
    void loaded();
    // A record could not be written; it stays listed and unsaved.
    void saveFailed();
    // A record is too long for one file (`maxFileBytes`): it stays listed and unsaved, and is not
    // reported by `saveFailed`, as no retry can write it.
    void tooLargeToSave(const QUuid &id);
    // The user deletes this conversation; its file is still there.
    void removing(const QUuid &id);
    // A retry on the worker thread wrote the last record whose write had failed.
    void unsavedWritten();

private:
    // What the worker threads read from the folder.
    struct Loaded {
        QList<SessionRecord> records;
        // The file each record was read from.
        QHash<QUuid, QString> files;
        // The other files that hold the same conversation.
        QHash<QUuid, QStringList> copies;
        // Files that could not be read, by name.
        QStringList unreadable;
    };
    static Loaded read(const QString &dir);
    // The record a file's content holds, if it is one.
    static std::optional<SessionRecord> parse(const QByteArray &data);
    // Every file in the folder that holds the conversation now, among its own, the one it was read
    // from, the copies seen at loading and those named after it since.
    QStringList filesOf(const QUuid &id) const;
    // Whether the file holds a readable record of this conversation (read within `maxFileBytes`).
    static bool holds(const QString &path, const QUuid &id);
    void adopt(Loaded found);
    // Marks the listed records that a stopped process left in progress, and writes them back.
    void recoverInterrupted(const QList<QUuid> &ids);
    bool persist(const SessionRecord &record);
    // The writes of each conversation's file in the order they were asked for, also across the
    // worker thread: each takes the next turn of its conversation, and one whose turn is no longer
    // the newest when it comes to write writes nothing.
    struct WriteTurns {
        std::mutex mutex;
        QHash<QUuid, quint64> newest;
    };
    enum class Written { written, failed, tooLarge, notEncoded, overtaken };
    // Encodes and writes the record on the worker thread, in its turn.
    void writeInBackground(const SessionRecord &record);
    void backgroundWriteDone(const SessionRecord &record, Written written);
    // Bookkeeping after a write of the whole record; false unless it was written. `tell`: whether a
    // record too long for one file is reported by `tooLargeToSave`.
    bool noteWritten(const SessionRecord &record, Written written, bool tell = true);
    // To `path`, or to "<id>.json" without one.
    bool write(const SessionRecord &record, const QByteArray &data, const QString &path = {});
    static int indexIn(const QList<SessionRecord> &records, const QUuid &id);
    // Which of two files with one identifier is listed.
    static bool preferred(const SessionRecord &record, const QFileInfo &file, const SessionRecord &other,
                          const QFileInfo &otherFile);
    static QString describe(const SessionRecord &record);

    QList<SessionRecord> m_records;
    QString m_dir;
    // The file each listed record was loaded from.
    QHash<QUuid, QString> m_files;
    // The other files found holding a listed conversation, kept as they are until it is deleted.
    QHash<QUuid, QStringList> m_copies;
    // Listed records whose file does not hold what is listed.
    QSet<QUuid> m_unsaved;
    // Unsaved because too long for one file: writing them again unchanged cannot succeed.
    QSet<QUuid> m_tooLarge;
    // Unsaved records whose failed write was on the worker thread, and so are their retries: a
    // long conversation takes seconds to encode. The writes of each still there.
    QSet<QUuid> m_retryInBackground;
    QHash<QUuid, int> m_writingInBackground;
    bool m_loaded = false;
    bool m_folderUsable = false;
    QStringList m_unreadable;
    // Before the history arrives: what was written or deleted meanwhile, newer than the files.
    QSet<QUuid> m_touchedBeforeLoad;
    QSet<QUuid> m_removedBeforeLoad;
    std::shared_ptr<WriteTurns> m_turns = std::make_shared<WriteTurns>();
    // Destroyed first: the writes it still holds end before the store does.
    SerialExecutor m_writer{QStringLiteral("vornalis.history")};
};
