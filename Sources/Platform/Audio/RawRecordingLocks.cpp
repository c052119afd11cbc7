/*
 * Keeps one table for the whole process, guarded by one mutex, that maps a recording's path to the
 * descriptor whose exclusive flock marks it in use. An entry is added only after the non-blocking
 * lock succeeds, and release closes that descriptor, which drops the lock. A path already in the
 * table counts as held without touching the file again.
 */
#include "Platform/Audio/RawRecordingLocks.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Held {
    QMutex lock;
    // Path to the descriptor that carries the lock.
    QHash<QString, int> descriptors;
};

Held &held()
{
    static Held instance;
    return instance;
}

// The lock belongs to the open file description: a duplicate keeps it when the caller closes its
// own descriptor.
bool lockAndKeep(Held &state, const QString &path, int fd, bool duplicate)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    // holdOpen's caller keeps its descriptor and may close it, so the lock lives on in a
    // close-on-exec duplicate; hold keeps the descriptor it opened itself.
    const int kept = duplicate ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : fd;
    if (kept < 0)
        return false;
    state.descriptors.insert(path, kept);
    return true;
}

} // namespace

bool RawRecordingLocks::holdOpen(const QString &path, int fd)
{
    Held &state = held();
    const QMutexLocker locker(&state.lock);
    if (state.descriptors.contains(path))
        return true;
    return lockAndKeep(state, path, fd, true);
}

RawRecordingLocks::Hold RawRecordingLocks::hold(const QString &path)
{
    Held &state = held();
    const QMutexLocker locker(&state.lock);
    if (state.descriptors.contains(path))
        return Hold::held;
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from blocking the open; either failure
    // makes the path unavailable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return Hold::unavailable;
    if (lockAndKeep(state, path, fd, false))
        return Hold::held;
    ::close(fd);
    return Hold::heldElsewhere;
}

void RawRecordingLocks::release(const QString &path)
{
    Held &state = held();
    const QMutexLocker locker(&state.lock);
    const auto it = state.descriptors.constFind(path);
    if (it == state.descriptors.constEnd())
        return;
    ::close(*it);
    state.descriptors.erase(it);
}

bool RawRecordingLocks::heldHere(const QString &path)
{
    Held &state = held();
    const QMutexLocker locker(&state.lock);
    return state.descriptors.contains(path);
}
