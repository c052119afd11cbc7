#include "Platform/Audio/RawRecordingFile.h"

#include "Platform/Audio/ValidSamples.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "raw recordings are little-endian floats");

namespace {

// Reads up to `size` bytes at `offset`; the number read, or -1 on an error.
qint64 readAt(int fd, char *data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

class FileDescriptor {
public:
    explicit FileDescriptor(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    qint64 size() const
    {
        struct stat info {};
        // Only regular files hold recordings.
        return m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<qint64>(info.st_size) : -1;
    }

private:
    int m_fd;
};

} // namespace

std::optional<std::vector<float>> RawRecordingFile::loadSamples(const QString &path)
{
    return loadSamples(path, 0, std::numeric_limits<qint64>::max());
}

std::optional<std::vector<float>> RawRecordingFile::loadSamples(const QString &path, qint64 first, qint64 maxCount)
{
    const FileDescriptor file(path);
    const qint64 size = file.size();
    if (size <= 0)
        return std::nullopt;
    const qint64 count = size / static_cast<qint64>(sizeof(float));
    const qint64 start = std::clamp<qint64>(first, 0, count);
    const qint64 wanted = std::min(std::max<qint64>(maxCount, 0), count - start);
    // Read straight into the result: the file's bytes are never held twice.
    std::vector<float> samples(static_cast<std::size_t>(wanted));
    const qint64 read = readAt(file.get(), reinterpret_cast<char *>(samples.data()),
                               wanted * static_cast<qint64>(sizeof(float)), start * static_cast<qint64>(sizeof(float)));
    if (read < 0)
        return std::nullopt;
    samples.resize(static_cast<std::size_t>(read) / sizeof(float)); // a file that shrank meanwhile
    // A file named by automation, random bytes, or one written before capture repaired its samples.
    ValidSamples::repair(samples.data(), samples.size());
    return samples;
}

std::optional<qint64> RawRecordingFile::sampleCount(const QString &path)
{
    const FileDescriptor file(path);
    const qint64 size = file.size();
    if (size < 0)
        return std::nullopt;
    return size / static_cast<qint64>(sizeof(float));
}
