#include "Platform/Core/LockHolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace {

struct Locked {
    qint64 pid = 0;
    quint64 inode = 0;
};

// The exclusive flocks of the system. A line reads "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0
// EOF"; one that waits for a lock reads "1: -> FLOCK ...". The device is the file system's own,
// which differs from what stat says on btrfs and overlay file systems: only the inode is compared.
std::vector<Locked> exclusiveFlocks()
{
    QFile file(QStringLiteral("/proc/locks"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Locked> locks;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || fields.at(3) != "WRITE")
            continue;
        const QByteArray &where = fields.at(5);
        const qint64 pid = fields.at(4).toLongLong();
        const quint64 inode = where.mid(where.lastIndexOf(':') + 1).toULongLong();
        if (pid > 0)
            locks.push_back({pid, inode});
    }
    return locks;
}

// Whether the process has the file or folder open: its open files, looked at through /proc, say
// so with the same device and inode as a stat of the path.
bool hasOpen(qint64 pid, const struct stat &object)
{
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR *entries = ::opendir(folder.constData());
    if (entries == nullptr)
        return false;
    bool open = false;
    while (const dirent *entry = ::readdir(entries)) {
        struct stat target {};
        const QByteArray path = folder + '/' + entry->d_name;
        if (entry->d_name[0] != '.' && ::stat(path.constData(), &target) == 0 && target.st_dev == object.st_dev
            && target.st_ino == object.st_ino) {
            open = true;
            break;
        }
    }
    ::closedir(entries);
    return open;
}

} // namespace

qint64 LockHolder::of(const QStringList &paths)
{
    const std::vector<Locked> locks = exclusiveFlocks();
    for (const QString &path : paths) {
        struct stat object {};
        if (::stat(QFile::encodeName(path).constData(), &object) != 0)
            continue;
        for (const Locked &lock : locks) {
            if (lock.inode == quint64(object.st_ino) && hasOpen(lock.pid, object))
                return lock.pid;
        }
    }
    return 0;
}
