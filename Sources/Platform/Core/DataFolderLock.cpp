#include "Platform/Core/DataFolderLock.h"

#include "Platform/Core/LockHolder.h"
#include "Platform/Core/PrivateStore.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openLockFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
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

// A folder of this user's own: another user's would let that user hold or delete the locks.
bool ownFolder(const QString &path)
{
    struct stat folder {};
    return QDir::isAbsolutePath(path) && ::stat(QFile::encodeName(path).constData(), &folder) == 0
           && S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid();
}

} // namespace

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder)), m_runtimeFolder(runtimeFolder())
{
}

DataFolderLock::State DataFolderLock::tryHold()
{
    if (isHeld())
        return State::held;
    PrivateStore::makeDirectory(m_folder);
    // The path's locks first, then the folder itself (a file in it can be removed, renamed or
    // replaced while its lock is held, and may not have been made at all, but the folder stays the
    // folder), then the file, which guards the folder where the folder cannot be locked.
    std::vector<int> fds;
    for (const QString &file : pathLockFiles())
        fds.push_back(openLockFile(file));
    const std::size_t folderAt = fds.size();
    fds.push_back(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fds.push_back(openLockFile(m_folder + QLatin1Char('/') + fileName));
    // Every copy takes them in this order and gives all up at the first it finds taken: of two
    // copies launched at once, one goes on.
    std::vector<int> held;
    bool folderLocked = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const Take result = take(fds[i]);
        if (result == Take::heldElsewhere) {
            // What this copy took, and what it has not tried.
            held.insert(held.end(), fds.begin() + std::ptrdiff_t(i) + 1, fds.end());
            for (const int fd : held) {
                if (fd >= 0)
                    ::close(fd);
            }
            return State::heldElsewhere;
        }
        if (result == Take::held) {
            held.push_back(fds[i]);
            folderLocked = folderLocked || i >= folderAt;
        }
    }
    if (held.empty())
        return State::unavailable;
    m_held = std::move(held);
    m_folderLocked = folderLocked;
    return State::held;
}

qint64 DataFolderLock::holder() const
{
    QStringList paths = pathLockFiles();
    paths << m_folder << m_folder + QLatin1Char('/') + fileName;
    return LockHolder::of(paths);
}

QString DataFolderLock::runtimeFolder()
{
    QString set = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (ownFolder(set))
        return set;
    // Unset outside a login session (su, ssh, a service): the one the user's desktop sessions
    // share, else Qt's own in the temporary folder, which every session without one shares.
    QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (ownFolder(session))
        return session;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QStringList DataFolderLock::pathLockFiles() const
{
    if (m_runtimeFolder.isEmpty())
        return {};
    // The path as named holds when a link on the way is pointed at a copy of the folder; the path it
    // resolves to is the one a copy that names the same folder another way locks too.
    const QFileInfo info(m_folder);
    QStringList paths{QDir::cleanPath(info.absoluteFilePath())};
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && !paths.contains(canonical))
        paths.append(canonical);
    QStringList files;
    for (const QString &path : paths) {
        const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
        files.append(m_runtimeFolder + QStringLiteral("/vornalis-data-") + QLatin1String(hash.left(32))
                     + QStringLiteral(".lock"));
    }
    return files;
}
