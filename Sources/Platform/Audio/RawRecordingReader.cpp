/*
 * Opens the recording once and notes its size at open time, but only for a regular file; every
 * later call answers nothing while that size stays unknown (-1). Reads use pread at an explicit
 * offset, so no file position is shared or moved, and each sample read is brought into full scale
 * before it is returned.
 */
#include "Platform/Audio/RawRecordingReader.h"

#include "Platform/Audio/ValidSamples.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "raw recordings are little-endian floats");

RawRecordingReader::RawRecordingReader(const QString &path)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    struct stat info {};
    // Only regular files hold recordings.
    if (m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
        m_size = static_cast<qint64>(info.st_size);
}

RawRecordingReader::~RawRecordingReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<qint64> RawRecordingReader::sampleCount() const
{
    if (m_size < 0)
        return std::nullopt;
    // Whole samples only: a 10-byte file counts 2.
    return m_size / static_cast<qint64>(sizeof(float));
}

std::optional<qint64> RawRecordingReader::read(qint64 first, float *out, qint64 count) const
{
    if (m_size < 0)
        return std::nullopt;
    auto *data = reinterpret_cast<char *>(out);
    const qint64 size = std::max<qint64>(count, 0) * static_cast<qint64>(sizeof(float));
    const qint64 offset = std::max<qint64>(first, 0) * static_cast<qint64>(sizeof(float));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(m_fd, data + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // The file ended early, as when it shrank after being opened; the shorter count is
        // returned.
        if (n == 0)
            break;
        done += n;
    }
    // A trailing partial float is not counted: 9 bytes read give 2 samples.
    const qint64 samples = done / static_cast<qint64>(sizeof(float));
    // A file named by automation, random bytes, or one written before capture repaired its samples.
    ValidSamples::repair(out, static_cast<std::size_t>(samples));
    return samples;
}
