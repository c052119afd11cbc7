#include "Speech/SessionAudioRecorder.h"

#include "App/DiagnosticsLog.h"
#include "Model/UuidText.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "raw recordings are little-endian floats");

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a write error is ignored
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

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

SessionAudioRecorder::SessionAudioRecorder(qint64 maxBytes) : maxBytes(maxBytes)
{
}

SessionAudioRecorder::~SessionAudioRecorder()
{
    closeHandles();
}

QString SessionAudioRecorder::temporaryFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

void SessionAudioRecorder::append(const PcmBuffer &buffer, AudioChannel channel)
{
    // Audio that arrives after the recording was finished belongs to no file.
    if (finished)
        return;
    const int frames = buffer.frameLength();
    if (frames == 0)
        return;
    const float *samples = buffer.floatChannelData(0);
    std::vector<float> converted;
    if (!samples) {
        if (!buffer.int16ChannelData(0))
            return;
        converted = buffer.monoFloatSamples();
        samples = converted.data();
    }

    if (!handles.contains(channel)) {
        const QString name = QStringLiteral("vornalis-") + rawValue(channel) + QLatin1Char('-')
                             + UuidText::shortForm(QUuid::createUuid()) + QStringLiteral(".pcm");
        const QString path = temporaryFolder() + QLatin1Char('/') + name;
        // Owner-only from creation; a name that already exists is never reused.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              0600);
        const bool created = fd >= 0;
        if (created)
            handles.insert(channel, fd);
        urls.insert(channel, path);
        DiagnosticsLog::shared().log(QStringLiteral("录音器: %1 声道文件 created=%2 handle=%3 @%4")
                                         .arg(rawValue(channel), boolText(created), boolText(handles.contains(channel)), name));
    }
    if (!handles.contains(channel))
        return;

    if (bytesWritten.contains(channel) && bytesWritten.value(channel) >= maxBytes) {
        if (!warnedCap) {
            warnedCap = true;
            DiagnosticsLog::shared().log(QStringLiteral("⚠️ 录音已达上限（29 分钟语音/声道），后续只记文字"));
        }
        return;
    }

    const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
    writeAll(handles.value(channel), reinterpret_cast<const char *>(samples), bytes);
    bytesWritten[channel] = bytesWritten.value(channel, 0) + static_cast<qint64>(bytes);
}

void SessionAudioRecorder::closeHandles()
{
    for (int fd : std::as_const(handles))
        ::close(fd);
    handles.clear();
}

QMap<AudioChannel, QString> SessionAudioRecorder::finish()
{
    closeHandles();
    finished = true;
    QMap<AudioChannel, QString> kept;
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const qint64 n = bytesWritten.value(it.key(), 0);
        DiagnosticsLog::shared().log(
            QStringLiteral("录音器: %1 声道共写 %2 KB (门槛 625 KB)").arg(rawValue(it.key())).arg(n / 1024));
        if (n < minimumBytes)
            QFile::remove(it.value());
        else
            kept.insert(it.key(), it.value());
    }
    return kept;
}

void SessionAudioRecorder::discard()
{
    closeHandles();
    finished = true;
    for (const QString &path : std::as_const(urls))
        QFile::remove(path);
}

std::optional<std::vector<float>> SessionAudioRecorder::loadSamples(const QString &path)
{
    return loadSamples(path, 0, std::numeric_limits<qint64>::max());
}

std::optional<std::vector<float>> SessionAudioRecorder::loadSamples(const QString &path, qint64 first, qint64 maxCount)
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
    return samples;
}

std::optional<qint64> SessionAudioRecorder::sampleCount(const QString &path)
{
    const FileDescriptor file(path);
    const qint64 size = file.size();
    if (size < 0)
        return std::nullopt;
    return size / static_cast<qint64>(sizeof(float));
}

void SessionAudioRecorder::cleanup(const QMap<AudioChannel, QString> &recordings)
{
    for (const QString &path : recordings)
        QFile::remove(path);
}
