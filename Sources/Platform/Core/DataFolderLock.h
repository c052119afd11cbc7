#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One running copy per data folder: the copy that holds this lock is the only one that reads,
// recovers or writes the folder's conversations. The lock is an flock on a file in the user's
// runtime folder named after the folder's path, on the folder itself and on the file `fileName`
// in it. The path's lock holds when the folder at the path is replaced by a copy of itself or
// moved away (a restore, a sync tool); the folder's holds for a copy that reaches it by another
// path or from another computer; the file's holds where the folder cannot be locked. The kernel
// gives them up when the process ends, however it ends, and a copy in another desktop session of
// the same user, with a session bus of its own, finds them taken all the same. Once held it is
// never given up before the process ends: files may still be written while the process winds down.
class DataFolderLock {
public:
    explicit DataFolderLock(QString folder);

    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    enum class State {
        // This process holds it (also when it did already).
        held,
        // A running process holds it.
        heldElsewhere,
        // Nothing of it can be locked: nobody can hold it.
        unavailable,
    };
    // Takes the lock without waiting.
    State tryHold();
    bool isHeld() const { return !m_held.empty(); }
    // Whether the folder itself is held, not only its path in this computer's runtime folder:
    // where it cannot be (some network file systems), a copy on another computer is not kept off.
    bool folderLocked() const { return m_folderLocked; }
    // The process that holds it, as the kernel tells; 0 when unknown.
    qint64 holder() const;

    static inline const QString fileName = QStringLiteral(".running.lock");
    // Where the locks of paths are kept: shared by every session of the user on this computer.
    static QString runtimeFolder();

private:
    // The files in the runtime folder named after the folder's path, as named and as it resolves.
    QStringList pathLockFiles() const;

    QString m_folder;
    QString m_runtimeFolder;
    std::vector<int> m_held;
    bool m_folderLocked = false;
};
