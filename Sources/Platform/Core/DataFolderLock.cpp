#include "Platform/Core/DataFolderLock.h"

#include "Platform/Core/PrivateStore.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLockFile(const QString &folder)
{
    const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + DataFolderLock::fileName);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd >= 0)
        return fd;
    // The file a copy made before the folder became read-only (a read-only mount) is still the lock.
    return ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

enum class Take { held, heldElsewhere, failed };

// Locks the open file without waiting; closes it unless the lock is now this process's.
Take take(int fd)
{
    if (fd < 0)
        return Take::failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Take::held;
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    return taken ? Take::heldElsewhere : Take::failed;
}

} // namespace

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder))
{
}

DataFolderLock::State DataFolderLock::tryHold()
{
    if (isHeld())
        return State::held;
    PrivateStore::makeDirectory(m_folder);
    // The folder itself first: a file in it can be removed, renamed or replaced while its lock is
    // held, and may not have been made at all, but the folder stays the folder.
    const int folderFd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const Take onFolder = take(folderFd);
    if (onFolder == Take::heldElsewhere)
        return State::heldElsewhere;
    // Then the file, which names the holder and guards the folder where the folder cannot be locked.
    const int fileFd = openLockFile(m_folder);
    const Take onFile = take(fileFd);
    if (onFile == Take::heldElsewhere || (onFolder == Take::failed && onFile == Take::failed)) {
        if (onFolder == Take::held)
            ::close(folderFd);
        return onFile == Take::heldElsewhere ? State::heldElsewhere : State::unavailable;
    }
    if (onFolder == Take::held)
        m_folderFd = folderFd;
    if (onFile != Take::held)
        return State::held;
    m_fileFd = fileFd;
    // Who holds it, for the log of a launch that finds it taken.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fileFd, 0) == 0)
        (void)::pwrite(fileFd, pid.constData(), size_t(pid.size()), 0);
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
