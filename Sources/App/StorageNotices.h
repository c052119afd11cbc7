#pragma once

#include <QList>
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
    // The notice of the unreadable files, when one of them was not told before, whatever its date
    // (it names the new ones). `told` marks them as told; until it is called the notice comes again.
    static std::optional<QString> unreadableFiles(const HistoryStore &history, const Settings &settings);
    static void told(const HistoryStore &history, Settings &settings);
    static QString tooLargeToSave();
    // The notice of raw recordings larger than any the recorder writes, when one of them was not
    // told before (it names those). `toldRecordings` marks them as told.
    static std::optional<QString> oversizedRecordings(const QStringList &paths, const Settings &settings);
    static void toldRecordings(const QStringList &paths, Settings &settings);
    // The notice of a data folder that cannot be locked (some network file systems), when it was
    // not told of this folder before; once the folder can be locked the telling is forgotten, so
    // the next time it cannot be is told again. `toldUnlockable` marks it as told.
    static std::optional<QString> unlockableFolder(const QString &folder, bool locked, Settings &settings);
    static void toldUnlockable(const QString &folder, Settings &settings);

private:
    static QList<quint64> fingerprints(const HistoryStore &history);

    // The files told, as a `FingerprintSet`: thousands of names would make the settings file as
    // large and every launch slow.
    static inline const QString kToldKey = QStringLiteral("history/unreadableFilesToldPrints");
    // Earlier versions kept every name, then the last write of the newest file told.
    static inline const QString kNamesToldKey = QStringLiteral("history/unreadableFilesTold");
    static inline const QString kToldUpToKey = QStringLiteral("history/unreadableFilesToldUpTo");
    static inline const QString kRecordingsToldKey = QStringLiteral("recovery/oversizedRecordingsTold");
    static inline const QString kUnlockableToldKey = QStringLiteral("dataFolder/unlockableTold");
};
