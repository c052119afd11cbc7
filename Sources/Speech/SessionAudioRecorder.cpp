/*
 * Writes each channel of one conversation to its own raw file, created on the channel's first
 * buffer and held open until finish or discard. append converts the buffer to float if needed,
 * creates the file exclusively and owner-only, checks the per-channel cap and writes what it can.
 * Any create or write error goes through fail, which stops that channel for good but keeps its
 * path listed. finish keeps files of at least minimumBytes and deletes the rest. The static
 * helpers map conversations to file names and back.
 */
#include "Speech/SessionAudioRecorder.h"

#include "Model/UuidText.h"
#include "Platform/Audio/RawRecordingLocks.h"
#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/PrivateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Samples are written straight from memory in the host's byte order, so the build is refused on
// hosts that are not little-endian.
static_assert(std::endian::native == std::endian::little, "raw recordings are little-endian floats");

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The number of bytes written; fewer than `size` when the disk is full or the write failed
// (`error` then says why).
std::size_t writeAll(int fd, const char *data, std::size_t size, int &error)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

QString SessionAudioRecorder::lengthText(qint64 bytes)
{
    // 16 kHz mono float is 3,840,000 bytes a minute. The default cap of 1,843,200,000 bytes is 480
    // minutes and reads "8 小时"; 345,600,000 bytes is 90 minutes and reads "1 小时 30 分钟".
    constexpr qint64 bytesPerMinute = 16000 * qint64(sizeof(float)) * 60;
    const qint64 minutes = bytes / bytesPerMinute;
    if (minutes == 0)
        return QStringLiteral("不到 1 分钟");
    QStringList parts;
    if (minutes >= 60)
        parts << QStringLiteral("%1 小时").arg(minutes / 60);
    if (minutes % 60 != 0)
        parts << QStringLiteral("%1 分钟").arg(minutes % 60);
    return parts.join(QLatin1Char(' '));
}

SessionAudioRecorder::SessionAudioRecorder(const QUuid &recordID, qint64 maxBytes)
    : recordID(recordID), maxBytes(maxBytes)
{
}

SessionAudioRecorder::~SessionAudioRecorder()
{
    closeHandles();
}

QString SessionAudioRecorder::temporaryFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/')
                     + DataRoot::folderName(AppIdentity::bundleIdentifier()) + QStringLiteral("/raw-recordings");
    PrivateStore::makeDirectory(folder);
    return folder;
}

QString SessionAudioRecorder::fileName(const QUuid &recordID, AudioChannel channel)
{
    return QStringLiteral("vornalis-") + UuidText::format(recordID) + QLatin1Char('-') + rawValue(channel)
           + QStringLiteral(".pcm");
}

std::optional<SessionAudioRecorder::Owner> SessionAudioRecorder::ownerOf(const QString &name)
{
    for (const AudioChannel channel : allAudioChannels) {
        const QString suffix = QLatin1Char('-') + rawValue(channel) + QStringLiteral(".pcm");
        if (!name.startsWith(QStringLiteral("vornalis-")) || !name.endsWith(suffix))
            continue;
        // 9 is the length of the fixed prefix; the text between the prefix and the channel suffix
        // must parse as a UUID.
        const auto id = UuidText::parse(name.mid(9, name.size() - 9 - suffix.size()));
        // Rebuilding the name and comparing it accepts only names that fileName itself would
        // produce.
        if (id && fileName(*id, channel) == name)
            return Owner{*id, channel};
    }
    return std::nullopt;
}

void SessionAudioRecorder::fail(AudioChannel channel, const QString &reason)
{
    // The channel records no more: its file keeps what was written, the lines go on.
    if (handles.contains(channel))
        ::close(handles.take(channel));
    // The path stays in urls, so finish still keeps or deletes whatever was written before the
    // error.
    failed.insert(channel);
    DiagnosticsLog::shared().log(
        QStringLiteral("❌ 录音写入失败（%1 声道）: %2，之后只记文字").arg(rawValue(channel), reason));
    // Only the first failing channel reaches the handler; later failures are only logged.
    if (!reportedFailure && onFailure) {
        reportedFailure = true;
        onFailure(channel);
    }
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
    // Buffers that are not float are converted to float samples; a buffer with neither float nor
    // int16 data is dropped.
    if (!samples) {
        if (!buffer.int16ChannelData(0))
            return;
        converted = buffer.monoFloatSamples();
        samples = converted.data();
    }

    if (failed.count(channel) > 0)
        return;
    if (!urls.contains(channel)) {
        const QString name = fileName(recordID, channel);
        const QString path = temporaryFolder() + QLatin1Char('/') + name;
        // Owner-only from creation; a name that already exists is never reused.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // errno is read at once, before logging can change it.
        const int createError = errno;
        const bool created = fd >= 0;
        // Only a file this recorder made is ever removed by it.
        if (created) {
            handles.insert(channel, fd);
            urls.insert(channel, path);
            // Held for as long as this process needs the recording, beyond this recorder.
            RawRecordingLocks::holdOpen(path, fd);
        }
        DiagnosticsLog::shared().log(
            QStringLiteral("录音器: %1 声道文件 created=%2 handle=%3 @%4")
                .arg(rawValue(channel), boolText(created), boolText(handles.contains(channel)), name));
        if (!created) {
            fail(channel, QString::fromLocal8Bit(::strerror(createError)));
            return;
        }
    }
    if (!handles.contains(channel))
        return;

    // The cap is checked before writing, so the buffer that crosses it is still written whole.
    // With a 1000-byte cap and 990 bytes written, a 100-byte buffer brings the file to 1090.
    if (bytesWritten.contains(channel) && bytesWritten.value(channel) >= maxBytes) {
        // The cap warning is logged once per recorder, not once per channel.
        if (!warnedCap) {
            warnedCap = true;
            DiagnosticsLog::shared().log(
                QStringLiteral("⚠️ 录音已达上限（%1语音/声道），后续只记文字").arg(lengthText(maxBytes)));
        }
        return;
    }

    const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
    int error = 0;
    const std::size_t written = writeAll(handles.value(channel), reinterpret_cast<const char *>(samples), bytes, error);
    // Only what reached the file counts.
    bytesWritten[channel] = bytesWritten.value(channel, 0) + static_cast<qint64>(written);
    // A short write ends the channel's recording through fail, using the error reported by
    // writeAll.
    if (written < bytes)
        fail(channel, QString::fromLocal8Bit(::strerror(error)));
}

void SessionAudioRecorder::closeHandles()
{
    for (int fd : std::as_const(handles))
        ::close(fd);
    handles.clear();
}

QMap<AudioChannel, QString> SessionAudioRecorder::finish()
{
    // Files are closed before they are judged or deleted, and setting finished makes any later
    // append do nothing.
    closeHandles();
    finished = true;
    QMap<AudioChannel, QString> kept;
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const qint64 n = bytesWritten.value(it.key(), 0);
        DiagnosticsLog::shared().log(
            QStringLiteral("录音器: %1 声道共写 %2 KB (门槛 625 KB)").arg(rawValue(it.key())).arg(n / 1024));
        // minimumBytes is 640,000 bytes, the 625 KB in the log line. A channel below it, including
        // one that failed early, is deleted rather than returned.
        if (n < minimumBytes)
            remove(it.value());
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
        remove(path);
}

void SessionAudioRecorder::cleanup(const QMap<AudioChannel, QString> &recordings)
{
    for (const QString &path : recordings)
        remove(path);
}

void SessionAudioRecorder::remove(const QString &path)
{
    // Gone first, then unlocked: no other process ever finds it unheld.
    QFile::remove(path);
    RawRecordingLocks::release(path);
}

QMap<AudioChannel, QString> SessionAudioRecorder::recordingsOf(const QUuid &recordID)
{
    const QString folder = temporaryFolder();
    QMap<AudioChannel, QString> found;
    // Only checks whether each channel's expected file exists now; it creates the folder if
    // missing but reads no file.
    for (const AudioChannel channel : allAudioChannels) {
        const QString path = folder + QLatin1Char('/') + fileName(recordID, channel);
        if (QFileInfo::exists(path))
            found.insert(channel, path);
    }
    return found;
}
