#pragma once

#include <QString>

// One running copy per data folder: the copy that holds this lock is the only one that reads,
// recovers or writes the folder's conversations. The lock is an flock on the folder itself and on
// the file `fileName` in it (which names the holder), so the kernel gives it up when the process
// ends, however it ends, and a copy in another desktop session of the same user, with a session
// bus of its own, finds it taken all the same; the folder's lock holds when the file is removed,
// renamed or replaced, or could not be made. Once held it is never given up before the process
// ends: files may still be written while the process winds down.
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
        // Neither the lock file nor the folder can be opened: nobody can hold it.
        unavailable,
    };
    // Takes the lock without waiting.
    State tryHold();
    bool isHeld() const { return m_folderFd >= 0 || m_fileFd >= 0; }
    // The process that holds it, as it wrote itself into the file; 0 when unknown (the file is gone).
    qint64 holder() const;

    static inline const QString fileName = QStringLiteral(".running.lock");

private:
    QString m_folder;
    int m_folderFd = -1;
    int m_fileFd = -1;
};
