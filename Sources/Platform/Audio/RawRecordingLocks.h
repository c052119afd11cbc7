#pragma once

#include <QString>

// Which raw recordings a running process of the application still needs. The process that holds
// a recording keeps an exclusive lock on it (flock), so another process, a second launch's
// recovery included, can tell a recording in use from one left behind; the kernel drops the lock
// when the process ends, however it ends. Callable from any thread.
class RawRecordingLocks {
public:
    // Locks the file open at `fd` (a descriptor of `path` that its caller may close later) for
    // this process. False when another process holds it.
    static bool holdOpen(const QString &path, int fd);
    enum class Hold {
        // This process holds it now (also when it did already).
        held,
        // Another process holds it.
        heldElsewhere,
        // It cannot be opened as it is (gone, a link): nobody can hold it.
        unavailable,
    };
    // Opens and locks the file at `path`.
    static Hold hold(const QString &path);
    // Gives the lock up; nothing when this process does not hold it.
    static void release(const QString &path);
    static bool heldHere(const QString &path);
};
