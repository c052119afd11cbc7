#include "Platform/Core/PrivateStore.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PrivateStore::makeDirectory(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray local = QFile::encodeName(current);
        // mkdir applies the mode from the start, so a new folder is never open to others.
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Through a descriptor that can only be a folder: a file that holds the name keeps its mode.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool restricted = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return restricted;
}

void PrivateStore::protect(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

bool PrivateStore::writeAtomically(const QString &path, const QByteArray &data)
{
    const QFileInfo target(path);
    QByteArray pattern =
        QFile::encodeName(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    // mkstemp creates the file 0600.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;

    bool ok = true;
    qsizetype written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(pattern.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    if (!ok)
        ::unlink(pattern.constData());
    return ok;
}

bool PrivateStore::canCreateFilesIn(const QString &folder)
{
    QByteArray pattern = QFile::encodeName(QDir(folder).absoluteFilePath(QStringLiteral(".probe.XXXXXX")));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.constData());
    return true;
}
