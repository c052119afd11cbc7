#include "Platform/Core/PrivateStore.h"

#include "Platform/Core/AtomicFile.h"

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
    return AtomicFile::write(path, data, AtomicFile::Access::ownerOnly) == 0;
}

bool PrivateStore::canCreateFilesIn(const QString &folder)
{
    QByteArray pattern = QFile::encodeName(QDir(folder).absoluteFilePath(QStringLiteral(".probe.XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.constData());
    return true;
}
