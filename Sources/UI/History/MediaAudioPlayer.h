#pragma once

#include "UI/History/AudioPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <optional>

// The audio player over Qt Multimedia (its GStreamer backend here), playing to the default output.
class MediaAudioPlayer final : public AudioPlayer {
    Q_OBJECT

public:
    // Starts loading `path`; nothing when it is not a readable regular file.
    static std::unique_ptr<AudioPlayer> open(const QString &path);

    bool isLoaded() const override { return m_loaded; }
    bool isPlaying() const override;
    double duration() const override;
    double position() const override;
    void setPosition(double seconds) override;
    void play() override;
    void pause() override;
    void stop() override;

private:
    explicit MediaAudioPlayer(const QString &path);
    void statusChanged(QMediaPlayer::MediaStatus status);

    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_playWhenLoaded = false;
    // A position asked for and not yet reported back by the player (seeking is asynchronous).
    std::optional<qint64> m_requested;
};
