#include "UI/History/MediaAudioPlayer.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <cstdlib>

std::unique_ptr<AudioPlayer> MediaAudioPlayer::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new MediaAudioPlayer(path));
}

MediaAudioPlayer::MediaAudioPlayer(const QString &path)
{
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaAudioPlayer::statusChanged);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] {
        if (m_failed)
            return;
        m_failed = true;
        emit failed();
    });
    connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        // The seek has landed once the player reports a position near the one asked for.
        if (m_requested && std::llabs(position - *m_requested) < 400)
            m_requested.reset();
    });
    m_player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void MediaAudioPlayer::statusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        if (m_loaded)
            return;
        m_loaded = true;
        if (m_requested)
            m_player.setPosition(*m_requested);
        emit loaded();
        if (m_playWhenLoaded) {
            m_playWhenLoaded = false;
            m_player.play();
        }
        return;
    case QMediaPlayer::EndOfMedia: emit finished(); return;
    case QMediaPlayer::InvalidMedia:
        if (!m_failed) {
            m_failed = true;
            emit failed();
        }
        return;
    default: return;
    }
}

bool MediaAudioPlayer::isPlaying() const
{
    return m_playWhenLoaded || m_player.playbackState() == QMediaPlayer::PlayingState;
}

double MediaAudioPlayer::duration() const
{
    return m_loaded ? double(m_player.duration()) / 1000.0 : 0.0;
}

double MediaAudioPlayer::position() const
{
    return double(m_requested ? *m_requested : m_player.position()) / 1000.0;
}

void MediaAudioPlayer::setPosition(double seconds)
{
    const qint64 ms = std::isfinite(seconds) ? qint64(std::llround(std::max(0.0, seconds) * 1000.0)) : 0;
    m_requested = ms;
    if (m_loaded)
        m_player.setPosition(ms);
}

void MediaAudioPlayer::play()
{
    if (m_failed)
        return;
    if (!m_loaded) {
        m_playWhenLoaded = true;
        return;
    }
    m_player.play();
}

void MediaAudioPlayer::pause()
{
    m_playWhenLoaded = false;
    m_player.pause();
}

void MediaAudioPlayer::stop()
{
    m_playWhenLoaded = false;
    // Paused rather than stopped: a stopped player forgets its position, and the recording stays
    // loaded where it was.
    m_player.pause();
}
