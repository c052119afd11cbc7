#include "Platform/Core/DataFolderLock.h"

#include "Platform/Core/PrivateStore.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLockTarget(const QString &folder)
{
    const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + DataFolderLock::fileName);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd >= 0)
        return fd;
    // The file a copy made before the folder became read-only (a read-only mount) is still the lock.
    const int existing = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (existing >= 0)
        return existing;
    // A read-only folder still has to be guarded: a lock on the folder itself needs no file.
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder))
{
}

DataFolderLock::State DataFolderLock::tryHold()
{
    if (m_fd >= 0)
        return State::held;
    PrivateStore::makeDirectory(m_folder);
    const int fd = openLockTarget(m_folder);
    if (fd < 0)
        return State::unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? State::heldElsewhere : State::unavailable;
    }
    m_fd = fd;
    // Who holds it, for the log of a launch that finds it taken. A folder has no content to write.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return State::held;
}

qint64 DataFolderLock::holder() const
{
    const QByteArray file = QFile::encodeName(m_folder + QLatin1Char('/') + fileName);
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return length > 0 ? QByteArray(text, int(length)).trimmed().toLongLong() : 0;
}
