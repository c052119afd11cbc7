#include "Speech/SessionAudioRecorder.h"

#include "Platform/Core/DiagnosticsLog.h"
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

void SessionAudioRecorder::cleanup(const QMap<AudioChannel, QString> &recordings)
{
    for (const QString &path : recordings)
        QFile::remove(path);
}
