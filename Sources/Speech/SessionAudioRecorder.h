#pragma once

#include "Model/AudioChannel.h"
#include "Platform/Audio/PcmBuffer.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>

// The audio of one conversation, one raw file per channel in a private folder on disk, named after
// the conversation so a launch after a crash can find its owner: headerless 32-bit little-endian
// float samples of the buffers' first channel, taken as 16 kHz mono by every reader. Used on the
// main thread; the static helpers run on any thread.
class SessionAudioRecorder {
public:
    static constexpr qint64 defaultMaxBytes = 1'843'200'000;
    // Recordings under this size (10 s at 16 kHz) are not kept.
    static constexpr qint64 minimumBytes = 640'000;
    // The largest recording this recorder writes: the cap is checked before each buffer, so the
    // last one taken may carry a file past it, and no buffer holds 10 s. A larger file was not
    // written whole here.
    static constexpr qint64 largestBytes = defaultMaxBytes + minimumBytes;

    // `recordID` is the conversation's; `maxBytes` the per-channel cap, which tests lower.
    explicit SessionAudioRecorder(const QUuid &recordID, qint64 maxBytes = defaultMaxBytes);
    // Closes what is still open; files stay where they are.
    ~SessionAudioRecorder();

    SessionAudioRecorder(const SessionAudioRecorder &) = delete;
    SessionAudioRecorder &operator=(const SessionAudioRecorder &) = delete;

    // Appends the buffer's first channel to the channel's file. Dropped once the recorder is
    // finished or discarded. A file that cannot be created or written ends that channel's
    // recording (what was written stays); the failure handler hears of the first such channel.
    void append(const PcmBuffer &buffer, AudioChannel channel);
    void setFailureHandler(std::function<void(AudioChannel)> handler) { onFailure = std::move(handler); }
    // Closes every file and returns the recordings worth keeping; shorter ones are deleted.
    QMap<AudioChannel, QString> finish();
    // For a conversation that never started: closes and deletes every file, without log lines.
    void discard();

    // Deletes the recordings and gives up this process's hold on them; errors (a file already
    // gone) are ignored.
    static void cleanup(const QMap<AudioChannel, QString> &recordings);
    // The raw recordings of a conversation that are on disk now.
    static QMap<AudioChannel, QString> recordingsOf(const QUuid &recordID);

    // Where raw recordings are written: a 0700 folder under the user's cache folder, on disk (the
    // runtime folder is RAM-backed and small), created when missing.
    static QString temporaryFolder();
    // The file name of a conversation's channel, and back; nothing for a name of another form.
    static QString fileName(const QUuid &recordID, AudioChannel channel);
    struct Owner {
        QUuid recordID;
        AudioChannel channel = AudioChannel::mic;
    };
    static std::optional<Owner> ownerOf(const QString &fileName);
    // How long a recording of `bytes` plays, in whole minutes: "8 小时", "1 小时 30 分钟".
    static QString lengthText(qint64 bytes);

private:
    static void remove(const QString &path);
    void closeHandles();
    void fail(AudioChannel channel, const QString &reason);

    QMap<AudioChannel, int> handles; // open file descriptors
    QMap<AudioChannel, QString> urls;
    QMap<AudioChannel, qint64> bytesWritten;
    std::set<AudioChannel> failed; // channels whose file could not be created or written
    const QUuid recordID;
    const qint64 maxBytes;
    std::function<void(AudioChannel)> onFailure;
    bool reportedFailure = false;
    bool warnedCap = false;
    bool finished = false;
};
