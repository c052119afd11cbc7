#pragma once

#include "App/SessionRecorder.h"
#include "Model/SessionRecord.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// A conversation that never reached the history (the disk was full from its start, or the
// process ended before its first autosave) but left its raw recordings: its record is made again
// from them. The lines come from an offline transcription of each channel, the date from the
// recordings' last write, the length from the longest one.
class RecoveredConversation {
public:
    static inline const QString titlePrefix = QStringLiteral("（录音恢复）");

    using LoadSamples = std::function<QFuture<std::optional<std::vector<float>>>(const QString &pcm)>;
    using Transcribe = std::function<QFuture<QList<Segment>>(std::vector<float> samples, QString locale)>;

    // `files` are recordings worth keeping. A channel that cannot be read or transcribed gives
    // no lines; the record is made all the same.
    static QCoro::Task<SessionRecord> build(QUuid id, RecordingFiles files, QString locale, LoadSamples load,
                                            Transcribe transcribe);

    // The source a conversation with these recordings listened to, as its label.
    static QString sourceLabel(const RecordingFiles &files);
};
