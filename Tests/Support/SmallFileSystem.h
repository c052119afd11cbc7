#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// A small tmpfs mounted over a folder while it lives, so that a test fills a real file system and
// writes fail with ENOSPC as on a full disk. Mounting needs root (or CAP_SYS_ADMIN); where it is
// refused, `error()` says why and the test skips with it.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, qint64 bytes) : m_folder(folder)
    {
        if (!QDir().mkpath(folder)) {
            m_error = QStringLiteral("cannot make ") + folder;
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_error = QStringLiteral("cannot mount a tmpfs for a full disk (needs root): ")
                      + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // Takes every byte left with one file; `makeRoom` removes it.
    void fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(64 * 1024, '\0');
        while (filler.write(block) == block.size() && filler.flush()) {}
        // What is left is less than a block: a byte at a time.
        while (filler.write("", 1) == 1 && filler.flush()) {}
    }
    void makeRoom() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
