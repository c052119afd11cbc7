#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class HistoryStore;
class Settings;

// What the user is told of the data folder: a folder that takes no files (at launch), files of
// the history that could not be read (each file once), a conversation too long for one file.
class StorageNotices {
public:
    static std::optional<QString> unusableFolder(const HistoryStore &history);
    // The notice of the unreadable files, when one of them was written after those told before
    // (it names the new ones). `told` marks them as told; until it is called the notice comes again.
    static std::optional<QString> unreadableFiles(const HistoryStore &history, const Settings &settings);
    static void told(const HistoryStore &history, Settings &settings);
    static QString tooLargeToSave();
    // The notice of raw recordings larger than any the recorder writes, when one of them was not
    // told before (it names those). `toldRecordings` marks them as told.
    static std::optional<QString> oversizedRecordings(const QStringList &paths, const Settings &settings);
    static void toldRecordings(const QStringList &paths, Settings &settings);

private:
    static QDateTime lastWrite(const HistoryStore &history, const QString &name);

    static inline const QString kToldKey = QStringLiteral("history/unreadableFilesToldUpTo");
    static inline const QString kOldToldKey = QStringLiteral("history/unreadableFilesTold");
    static inline const QString kRecordingsToldKey = QStringLiteral("recovery/oversizedRecordingsTold");
};
