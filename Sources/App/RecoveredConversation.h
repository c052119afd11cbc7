#pragma once

#include "App/SessionRecorder.h"
#include "Model/SessionRecord.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QUuid>

#include <functional>
#include <stop_token>

// A conversation that never reached the history (the disk was full from its start, or the
// process ended before its first autosave) but left its raw recordings: its record is made again
// from them. The lines come from an offline transcription of each channel, the date from the
// recordings' last write, the length from the longest one.
class RecoveredConversation {
public:
    static inline const QString titlePrefix = QStringLiteral("（录音恢复）");

    // Transcribes the raw recording at `pcm` off the main thread, reading it piece by piece.
    using Transcribe = std::function<QFuture<QList<Segment>>(QString pcm, QString locale, std::stop_token stop)>;

    // `files` are recordings worth keeping. A channel that cannot be read gives no lines; the
    // record is made all the same. A transcription that fails (no model for `locale`, a decoder
    // that gave up) throws what it threw: a record made without that channel would lose its
    // lines for good. A recording last written after `now` (a clock
    // that was wrong) is dated `now`. Once `stop` is requested the channels left are not read,
    // and the record is not to be kept.
    static QCoro::Task<SessionRecord> build(QUuid id, RecordingFiles files, QString locale, Transcribe transcribe,
                                            std::stop_token stop, QDateTime now);
    // When the recordings' conversation ended, as its date says.
    static QString endText(const QDateTime &ended);

    // The source a conversation with these recordings listened to, as its label.
    static QString sourceLabel(const RecordingFiles &files);
};
