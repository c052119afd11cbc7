#pragma once

#include "Model/AudioChannel.h"
#include "Platform/Audio/PcmBuffer.h"

#include <QMap>
#include <QString>


// The audio of one conversation, one raw file per channel in the user's private temporary
// folder: headerless 32-bit little-endian float samples of the buffers' first channel, taken as
// 16 kHz mono by every reader. Used on the main thread; the static readers run on any thread.
class SessionAudioRecorder {
public:
    static constexpr qint64 defaultMaxBytes = 1'843'200'000;
    // Recordings under this size (10 s at 16 kHz) are not kept.
    static constexpr qint64 minimumBytes = 640'000;

    // `maxBytes` is the per-channel cap; tests lower it.
    explicit SessionAudioRecorder(qint64 maxBytes = defaultMaxBytes);
    // Closes what is still open; files stay where they are.
    ~SessionAudioRecorder();

    SessionAudioRecorder(const SessionAudioRecorder &) = delete;
    SessionAudioRecorder &operator=(const SessionAudioRecorder &) = delete;

    // Appends the buffer's first channel to the channel's file. Dropped once the recorder is
    // finished or discarded.
    void append(const PcmBuffer &buffer, AudioChannel channel);
    // Closes every file and returns the recordings worth keeping; shorter ones are deleted.
    QMap<AudioChannel, QString> finish();
    // For a conversation that never started: closes and deletes every file, without log lines.
    void discard();

    // Deletes the recordings; errors (a file already gone) are ignored.
    static void cleanup(const QMap<AudioChannel, QString> &recordings);

    // Where raw recordings are written: the user's private runtime folder.
    static QString temporaryFolder();

private:
    void closeHandles();

    QMap<AudioChannel, int> handles; // open file descriptors
    QMap<AudioChannel, QString> urls;
    QMap<AudioChannel, qint64> bytesWritten;
    const qint64 maxBytes;
    bool warnedCap = false;
    bool finished = false;
};
