#include "Platform/Core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The umask without changing it: umask(2) can only be read by setting it, which would race with
// other threads that create files.
mode_t currentUmask()
{
    // Read whole: a file of /proc has no size, so QFile::atEnd() holds from the start.
    QFile status(QStringLiteral("/proc/self/status"));
    const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return static_cast<mode_t>(mask & 0777U);
        }
    }
    return 022;
}

// Where a file of the user's choosing is written, and the permissions it gets.
QString sharedTarget(const QString &path, mode_t *mode)
{
    const QFileInfo info(path);
    const QString canonical = info.isSymLink() ? info.canonicalFilePath() : QString();
    QString target = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        *mode = old.st_mode & 0777;
    else
        *mode = 0666 & ~currentUmask();
    return target;
}

int writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        written += n;
    }
    return 0;
}

} // namespace

int AtomicFile::write(const QString &path, const QByteArray &data, Access access)
{
    mode_t mode = 0600;
    const QString target = access == Access::shared ? sharedTarget(path, &mode) : QFileInfo(path).absoluteFilePath();
    const QFileInfo info(target);
    QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    // mkstemp creates the file 0600; a shared file is opened up only once it is whole.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;

    int error = writeAll(fd, data);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A file system without Unix permissions refuses the mode; the file is then the owner's alone.
    if (error == 0 && mode != 0600)
        ::fchmod(fd, mode);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

QString AtomicFile::reason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EFBIG: return QStringLiteral("文件超出了这个磁盘允许的大小");
    case EROFS: return QStringLiteral("这个位置是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有在这个位置写入的权限");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("同名的是一个文件夹");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EIO: return QStringLiteral("磁盘读写出错");
    default: return QStringLiteral("写入出错（错误码 %1）").arg(error);
    }
}
