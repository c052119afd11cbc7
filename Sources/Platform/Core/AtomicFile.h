#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file all or nothing: into a temporary file in the same folder, every write, the
// sync and the close checked, then renamed over the target. A crash, a full disk or a quota leave
// the old file as it was and no temporary file behind. (QSaveFile is not used: on a full disk it
// commits a file whose buffered write failed, as an empty file over the old one.)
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
};
