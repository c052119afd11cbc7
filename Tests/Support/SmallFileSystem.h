#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A file system of its own, a tmpfs of `kib` KiB mounted over a temporary folder while this
// lives, so a test can fill it and meet a real full disk. Mounting needs root (or CAP_SYS_ADMIN);
// where it is refused the test skips with `skipReason()`. Unmounted when destroyed.
class SmallFileSystem {
public:
    // Over a temporary folder of its own.
    explicit SmallFileSystem(int kib = 64)
    {
        if (!m_folder.isValid()) {
            m_skipReason = QStringLiteral("no temporary folder to mount on");
            return;
        }
        mount(m_folder.path(), qint64(kib) * 1024);
    }
    // Over `folder` (made when missing), such as a test's data folder: `bytes` of room.
    SmallFileSystem(const QString &folder, qint64 bytes) : m_path(folder)
    {
        if (!QDir().mkpath(folder)) {
            m_skipReason = QStringLiteral("cannot make ") + folder;
            return;
        }
        mount(folder, bytes);
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path.isEmpty() ? m_folder.path() : m_path; }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    // An old file named `name` of `size` bytes, then all the room taken: what a write of that
    // name must leave whole. Its content; empty when the disk could not be set up so.
    QByteArray fullAround(const QString &name, int size = 2000)
    {
        const QByteArray old(size, 'o');
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return {};
        file.close();
        return fill() ? old : QByteArray();
    }
    QByteArray read(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Takes all the room that is left with a filler file: the next write that needs room fails
    // with ENOSPC. False when the disk did not fill.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(1024, 'x');
        int error = 0;
        while (error == 0) {
            if (::write(fd, block.constData(), static_cast<size_t>(block.size())) < 0)
                error = errno;
        }
        ::close(fd);
        return error == ENOSPC;
    }
    // Room again, as when the user has cleared the disk.
    void clear() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    void mount(const QString &folder, qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
            != 0) {
            m_skipReason = QStringLiteral("a small tmpfs cannot be mounted here (%1); run the test as root to meet "
                                          "a real full disk")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }

    QTemporaryDir m_folder;
    QString m_path;
    bool m_mounted = false;
    QString m_skipReason;
};
