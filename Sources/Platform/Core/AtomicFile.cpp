#include "Platform/Core/AtomicFile.h"

#include "Platform/Core/DiagnosticsLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Short whatever the target's name: a name of 255 bytes, the most a folder takes, is written too.
const QLatin1String kTemporaryPrefix(".vornalis-write-");
// mkostemp's random part: letters and digits.
constexpr qsizetype kRandomLength = 6;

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

bool isRandomPart(QStringView text)
{
    return text.size() == kRandomLength
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

// ".<target>.XXXXXX", as earlier versions named their temporary files.
bool isFormerTemporary(const QString &name, const QRegularExpression &targets)
{
    const qsizetype targetLength = name.size() - 2 - kRandomLength;
    return targetLength > 0 && name.startsWith(QLatin1Char('.')) && name.at(targetLength + 1) == QLatin1Char('.')
           && isRandomPart(QStringView(name).right(kRandomLength))
           && targets.match(QStringView(name).mid(1, targetLength)).hasMatch();
}

// Removes the file when it is a leftover: a regular file of this user with no other name,
// untouched for `age` seconds and, where its writer locked it (`locked`), no longer locked.
bool removeIfLeftover(const QString &path, qint64 age, bool locked)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file {};
    const qint64 untouched = ::fstat(fd, &file) == 0 ? QDateTime::currentSecsSinceEpoch() - file.st_mtime : -1;
    bool leftover = untouched >= age && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && file.st_nlink == 1;
    // A file system that takes no locks cannot tell a writer at work: the file waits as a former one.
    if (leftover && locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        leftover = errno != EWOULDBLOCK && untouched >= AtomicFile::formerLeftoverAge;
    if (leftover)
        leftover = ::unlink(name.constData()) == 0;
    ::close(fd);
    return leftover;
}

// Each folder is looked through at its first write in a run: a leftover is from a run that ended.
void removeLeftoversOnce(const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> done;
    {
        const std::lock_guard lock(mutex);
        if (done.contains(folder))
            return;
        done.insert(folder);
    }
    AtomicFile::removeLeftovers(folder);
}

// The rename is on disk only once the folder is: before that, a power cut can bring back the old
// file after the write was reported done. A file system that syncs no folders (EINVAL) fails nothing.
int syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error == EIO || error == ENOSPC || error == EDQUOT ? error : 0;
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
    const QString folder = QFileInfo(target).absolutePath();
    removeLeftoversOnce(folder);
    QByteArray temporary = QFile::encodeName(folder + QLatin1Char('/') + kTemporaryPrefix + QLatin1String("XXXXXX"));
    // Created 0600 (a shared file is opened up only once it is whole), and closed on exec: a
    // program started meanwhile (a file manager) does not keep it open.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Held until the file is whole, so no other copy takes it for a leftover meanwhile.
    ::flock(fd, LOCK_EX | LOCK_NB);

    int error = writeAll(fd, data);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A file system without Unix permissions refuses the mode; the file is then the owner's alone.
    if (error == 0 && mode != 0600)
        ::fchmod(fd, mode);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        if (::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0)
            return syncFolder(folder);
        error = errno;
    }
    ::unlink(temporary.constData());
    return error;
}

int AtomicFile::removeLeftovers(const QString &folder, const QRegularExpression &formerTargets)
{
    const bool former = !formerTargets.pattern().isEmpty() && formerTargets.isValid();
    const QRegularExpression targets(QRegularExpression::anchoredPattern(formerTargets.pattern()),
                                     formerTargets.patternOptions());
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (name.startsWith(kTemporaryPrefix) && isRandomPart(QStringView(name).mid(kTemporaryPrefix.size()))) {
            removed += removeIfLeftover(path, leftoverAge, true) ? 1 : 0;
        } else if (former && isFormerTemporary(name, targets)) {
            removed += removeIfLeftover(path, formerLeftoverAge, false) ? 1 : 0;
        }
    }
    if (removed > 0)
        DiagnosticsLog::shared().log(
            QStringLiteral("已清除中断的写入留下的 %1 个临时文件: %2").arg(removed).arg(folder));
    return removed;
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
