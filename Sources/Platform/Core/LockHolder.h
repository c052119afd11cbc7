#pragma once

#include <QStringList>

// Which process holds an flock, as the kernel tells it (/proc/locks), checked against the
// process's own open files: what a lock file says of its holder goes stale when the file is
// restored, copied or cannot be written.
class LockHolder {
public:
    // The process that holds an exclusive flock on the file or folder at one of `paths`, in the
    // order given; 0 when none does, or when this system cannot tell.
    static qint64 of(const QStringList &paths);
};
