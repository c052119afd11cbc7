#pragma once

#include "UI/History/AudioPlayer.h"

#include <QAudioSink>
#include <QTimer>

#include <memory>

class AudioFileStream;

// The audio player of a recording: the file decoded as it plays, into an audio sink of the
// default output. Each start opens a fresh sink at the position asked for, so a player that
// waited paused for a long time still plays from the first word (a media pipeline's sink kept
// open while paused drops the first seconds once its clock has drifted from the pipeline's).
class MediaAudioPlayer final : public AudioPlayer {
    Q_OBJECT

public:
    // Opens `path`; nothing when it is not a readable regular file with decodable audio.
    static std::unique_ptr<AudioPlayer> open(const QString &path);
    ~MediaAudioPlayer() override;

    bool isLoaded() const override { return true; }
    bool isPlaying() const override { return m_playing; }
    double duration() const override;
    double position() const override;
    void setPosition(double seconds) override;
    void play() override;
    void pause() override;
    void stop() override;

private:
    explicit MediaAudioPlayer(std::unique_ptr<AudioFileStream> stream);
    void startSink();
    void endSink();
    void sinkStateChanged(QAudio::State state);
    void drained();

    static constexpr qint64 bufferMicroseconds = 200000;

    std::unique_ptr<AudioFileStream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
    // Where the running sink began in the recording; its processed time counts from there.
    double m_startedAt = 0;
    bool m_playing = false;
    bool m_failed = false;
    // After the last frame went into the sink, until the sink has played it.
    QTimer m_draining;
};
