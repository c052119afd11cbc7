#include "App/RecoveredConversation.h"

#include "Model/AudioSource.h"
#include "Platform/Audio/RawRecordingFile.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

constexpr double kSampleRate = 16000.0;

} // namespace

QString RecoveredConversation::sourceLabel(const RecordingFiles &files)
{
    if (files.size() != 1)
        return title(AudioSource::both);
    return title(files.firstKey() == AudioChannel::mic ? AudioSource::microphone : AudioSource::system);
}

QString RecoveredConversation::endText(const QDateTime &ended)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(ended.toLocalTime(), "M月d日 HH:mm");
}

QCoro::Task<SessionRecord> RecoveredConversation::build(QUuid id, RecordingFiles files, QString locale,
                                                        Transcribe transcribe, std::stop_token stop, QDateTime now)
{
    SessionRecord record;
    record.id = id;
    record.sourceLabel = sourceLabel(files);
    record.inProgress = false;
    // The last write is where the conversation ended, as a saved conversation's date is its end.
    QDateTime ended;
    for (const QString &path : std::as_const(files)) {
        const QDateTime written = QFileInfo(path).lastModified().toUTC();
        if (!ended.isValid() || written > ended)
            ended = written;
    }
    // A date in the future would keep it first in the history for good.
    if (!ended.isValid() || ended > now)
        ended = now.toUTC();
    record.date = ended;
    record.title = titlePrefix + endText(ended);

    // With both channels each line says whose it is, as in a conversation that listened to both.
    const bool markChannel = files.size() > 1;
    QList<Segment> lines;
    for (auto it = files.cbegin(); it != files.cend() && !stop.stop_requested(); ++it) {
        // The length without reading it: the transcription reads it a second at a time.
        const std::optional<qint64> samples = RawRecordingFile::sampleCount(it.value());
        if (!samples || *samples == 0)
            continue;
        record.duration = std::max(record.duration, double(*samples) / kSampleRate);
        QList<Segment> channelLines;
        try {
            auto transcribing = transcribe(it.value(), locale, stop);
            channelLines = co_await transcribing;
        } catch (...) {
            // Stopped by the quit: the record is not kept anyway.
            if (stop.stop_requested())
                break;
            throw;
        }
        for (Segment &line : channelLines) {
            if (markChannel)
                line.origin = it.key();
            lines.append(line);
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Segment &a, const Segment &b) { return a.time < b.time; });
    record.segments = lines;
    co_return record;
}
