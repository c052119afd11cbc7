#include "Audio/AudioArchiver.h"

#include "App/DataRoot.h"
#include "App/DiagnosticsLog.h"
#include "App/PrivateStore.h"
#include "Model/UuidText.h"
#include "Platform/AacFileWriter.h"
#include "Speech/SessionAudioRecorder.h"

#include <QDir>
#include <QFile>

QString AudioArchiver::recordingsDir()
{
    const QString dir = DataRoot::path() + QStringLiteral("/recordings");
    PrivateStore::makeDirectory(dir);
    return dir;
}

std::optional<QString> AudioArchiver::archive(const QString &pcm, const QUuid &recordID, AudioChannel channel)
{
    const std::optional<qint64> sampleCount = SessionAudioRecorder::sampleCount(pcm);
    if (!sampleCount || *sampleCount == 0)
        return std::nullopt;

    const QString name = UuidText::format(recordID) + QLatin1Char('-') + rawValue(channel) + QStringLiteral(".m4a");
    const QString target = recordingsDir() + QLatin1Char('/') + name;
    const AudioFormat format = AudioFormat::float32(sampleRate, 1);

    QString error;
    std::unique_ptr<AacFileWriter> writer = AacFileWriter::create(target, sampleRate, 1, bitRate, &error);
    bool ok = writer != nullptr;
    // One piece of at most 30 s in memory at a time.
    PcmBuffer piece(format, static_cast<int>(std::min(pieceFrames, *sampleCount)));
    for (qint64 done = 0; ok && done < *sampleCount; done += piece.frameLength()) {
        const std::optional<std::vector<float>> samples =
            SessionAudioRecorder::loadSamples(pcm, done, std::min(pieceFrames, *sampleCount - done));
        if (!samples || samples->empty()) {
            error = QStringLiteral("原始录音读取失败");
            ok = false;
            break;
        }
        std::copy(samples->begin(), samples->end(), piece.floatChannelData(0));
        piece.setFrameLength(static_cast<int>(samples->size()));
        ok = writer->write(piece, &error);
    }
    ok = ok && writer->finish(&error);
    writer.reset();

    if (!ok) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 录音存档失败: ") + error);
        QFile::remove(target);
        return std::nullopt;
    }
    PrivateStore::protect(target);
    DiagnosticsLog::shared().log(QStringLiteral("录音已存档: %1 (%2s)").arg(name).arg(*sampleCount / sampleRate));
    return name;
}

void AudioArchiver::deleteFiles(const QStringList &names)
{
    for (const QString &name : names) {
        // A stored name is a bare file name; anything that would leave the folder is ignored.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        QFile::remove(recordingsDir() + QLatin1Char('/') + name);
    }
}
