#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// Writes a whole file all or nothing: into a temporary file in the same folder, every write, the
// sync and the close checked, then renamed over the target and the folder synced. A crash, a full
// disk or a quota leave the old file as it was and no temporary file behind; a power cut, the old
// content or the new one. (QSaveFile is not used: on a full disk it commits a file whose buffered
// write failed, as an empty file over the old one.)
//
// The temporary file has a short name of its own (".vornalis-write-" and six letters or digits),
// so any name the folder takes can be written, and is locked while it is written. A writer killed
// meanwhile leaves it behind: the first write into a folder in a run removes such leftovers.
class AtomicFile {
public:
    enum class Access {
        // 0600, whatever an old file had: the application's own data.
        ownerOnly,
        // A file of the user's choosing: an old file keeps its permissions, a new one gets the
        // default ones (0666 less the umask), and a link is written through to its target.
        shared,
    };

    // 0 when the whole file is written, else the errno of the step that failed.
    static int write(const QString &path, const QByteArray &data, Access access);
    // Why a write failed, a few words of Chinese for the user ("磁盘已满").
    static QString reason(int error);

    // Removes the temporary files that killed writers left in the folder; the number removed. A
    // file counts only when it is a regular file of this user with no other name, named as this
    // writer names them (or, with `formerTargets`, ".<target>.XXXXXX" for a target whose whole name
    // it matches, as earlier versions named them), untouched for `leftoverAge` seconds, and not
    // locked by a writer still at work. A former writer took no lock: its files wait a day.
    static int removeLeftovers(const QString &folder, const QRegularExpression &formerTargets = {});

    static constexpr qint64 leftoverAge = 60;
    static constexpr qint64 formerLeftoverAge = 24 * 60 * 60;
};
