/*
 * Opens the path once and judges it by fstat on that same descriptor, so what is checked is what
 * is read. Missing, non-regular and oversized files each get their own status, and data is kept
 * only when the whole file was read.
 */
#include "Platform/Core/BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BoundedFile::Result BoundedFile::read(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {errno == ENOENT ? Status::missing : Status::failed, {}};
    Result result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = Status::failed;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = Status::notRegular;
    } else if (info.st_size > maxBytes) {
        result.status = Status::tooLarge;
    } else {
        // One byte more than fstat said tells a file that grows while we read it.
        result.data.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype done = 0;
        result.status = Status::read;
        while (done < result.data.size()) {
            const ssize_t n = ::read(fd, result.data.data() + done, static_cast<size_t>(result.data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.status = Status::failed;
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        // Reading more than fstat reported means the file grew. With limit 100, size 100 and 101
        // bytes read, the file is tooLarge; with size 50 and 51 bytes read, the read failed.
        if (result.status == Status::read && done > info.st_size)
            result.status = done > maxBytes ? Status::tooLarge : Status::failed;
        result.data.truncate(result.status == Status::read ? done : 0);
    }
    ::close(fd);
    return result;
}
