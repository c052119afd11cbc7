/*
 * Encodes a raw float recording into an AAC file in the recordings folder, streaming it through
 * one reusable buffer in pieces of at most pieceFrames. A failed read, write or finish deletes the
 * partial file and yields nothing; on success the file is protected and its length logged.
 */
#include "Audio/AudioArchiver.h"

#include "Model/RecordingsFolder.h"
#include "Platform/Audio/AacFileWriter.h"
#include "Platform/Audio/RawRecordingFile.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/PrivateStore.h"

#include <QFile>

std::optional<QString> AudioArchiver::archive(const QString &pcm, const QUuid &recordID, AudioChannel channel)
{
    // A missing or zero-length input returns before any output file is created.
    const std::optional<qint64> sampleCount = RawRecordingFile::sampleCount(pcm);
    if (!sampleCount || *sampleCount == 0)
        return std::nullopt;

    const QString name = RecordingsFolder::fileName(recordID, channel);
    const QString target = RecordingsFolder::path() + QLatin1Char('/') + name;
    const AudioFormat format = AudioFormat::float32(sampleRate, 1);

    QString error;
    std::unique_ptr<AacFileWriter> writer = AacFileWriter::create(target, sampleRate, 1, bitRate, &error);
    bool ok = writer != nullptr;
    // One piece of at most 30 s in memory at a time.
    PcmBuffer piece(format, static_cast<int>(std::min(pieceFrames, *sampleCount)));
    // `done` advances by the frames actually loaded. Example: 1120000 samples (70 s) go in pieces
    // of 480000, 480000 and 160000.
    for (qint64 done = 0; ok && done < *sampleCount; done += piece.frameLength()) {
        const std::optional<std::vector<float>> samples =
            RawRecordingFile::loadSamples(pcm, done, std::min(pieceFrames, *sampleCount - done));
        if (!samples || samples->empty()) {
            error = QStringLiteral("原始录音读取失败");
            ok = false;
            break;
        }
        std::copy(samples->begin(), samples->end(), piece.floatChannelData(0));
        piece.setFrameLength(static_cast<int>(samples->size()));
        ok = writer->write(piece, &error);
    }
    // finish runs only when every write succeeded, and the writer is destroyed before the file is
    // removed or protected.
    ok = ok && writer->finish(&error);
    writer.reset();

    if (!ok) {
        DiagnosticsLog::shared().log(QStringLiteral("⚠️ 录音存档失败: ") + error);
        QFile::remove(target);
        return std::nullopt;
    }
    PrivateStore::protect(target);
    // Seconds are truncated by integer division: 1120000 samples log 70s, and 15999 would log 0s.
    DiagnosticsLog::shared().log(QStringLiteral("录音已存档: %1 (%2s)").arg(name).arg(*sampleCount / sampleRate));
    return name;
}
