/*
 * Drives one AudioPlayer at a time for a conversation's recordings. load picks a channel, and
 * switchTo replaces the player and wires its signals. seek, togglePlay, scrub and stop act on
 * whichever player is current. The visible state changes only through setPlaying, setProgress and
 * setDuration, which emit only on a real change. A seek asked for before loading ends is parked
 * and applied when loaded arrives.
 */
#include "UI/History/AudioPlayback.h"

#include "Model/RecordingsFolder.h"
#include "UI/History/AudioPlayer.h"
#include "UI/History/MediaAudioPlayer.h"

#include <QDir>

#include <algorithm>
#include <cmath>

// An empty opener falls back to MediaAudioPlayer::open. The ticker is only configured here; seek
// or togglePlay starts it.
AudioPlayback::AudioPlayback(QObject *parent, OpenPlayer open, QString folder)
    : QObject(parent), m_open(open ? std::move(open) : OpenPlayer(&MediaAudioPlayer::open)), m_folder(std::move(folder))
{
    m_ticker.setInterval(tickMilliseconds);
    connect(&m_ticker, &QTimer::timeout, this, &AudioPlayback::tick);
}

AudioPlayback::~AudioPlayback() = default;

void AudioPlayback::load(const QMap<QString, QString> &audioFiles)
{
    m_files = audioFiles;
    const QString computer = QStringLiteral("电脑");
    // QMap keeps keys sorted, so without "电脑" the channel that sorts first is chosen.
    if (m_files.contains(computer))
        switchTo(computer);
    else if (!m_files.isEmpty())
        switchTo(m_files.firstKey()); // keys are kept in ascending text order
}

void AudioPlayback::switchTo(const QString &channel)
{
    // Re-selecting the current channel, or one without a file, does nothing, so the current player
    // is not reopened.
    if (m_currentChannel == channel || !m_files.contains(channel))
        return;
    // Captured before the old player stops, so switching channels during playback keeps playing on
    // the new one.
    const bool wasPlaying = m_isPlaying;
    if (m_player)
        m_player->stop();
    // A parked seek belonged to the old recording and would be wrong on the new one.
    m_pendingSeek.reset();
    const QString folder = m_folder.isEmpty() ? RecordingsFolder::path() : m_folder;
    // May be null when the file cannot be opened; the channel is still recorded and the duration
    // becomes 0.
    m_player = m_open(QDir(folder).filePath(m_files.value(channel)));
    if (AudioPlayer *player = m_player.get()) {
        connect(player, &AudioPlayer::loaded, this, [this, player] {
            // Each lambda captures the player it was made for, so late signals from a replaced
            // player are ignored.
            if (player != m_player.get())
                return;
            setDuration(player->duration());
            if (const auto pending = std::exchange(m_pendingSeek, std::nullopt))
                applySeek(*pending);
        });
        connect(player, &AudioPlayer::finished, this, [this, player] {
            if (player != m_player.get())
                return;
            // The bar shows the end at once, not a tick later.
            if (!m_scrubbing)
                setProgress(player->position());
            setPlaying(false);
        });
        // A recording that turns out unplayable leaves no player, as one that cannot be opened.
        connect(player, &AudioPlayer::failed, this, [this, player] {
            if (player == m_player.get())
                dropPlayer();
        });
    }
    m_currentChannel = channel;
    emit currentChannelChanged();
    setDuration(m_player ? m_player->duration() : 0.0);
    if (wasPlaying && m_player)
        m_player->play();
}

void AudioPlayback::dropPlayer()
{
    // Deleted from the event loop: the failure may be reported from inside the player.
    if (m_player)
        m_player.release()->deleteLater();
    m_pendingSeek.reset();
    setDuration(0);
    setPlaying(false);
}

void AudioPlayback::seek(double time, const std::optional<QString> &channel)
{
    if (channel && m_files.contains(*channel))
        switchTo(*channel);
    if (!m_player)
        return;
    // Before loading, the length needed for the clamp is unknown, so the time waits for the loaded
    // signal.
    if (m_player->isLoaded())
        applySeek(time);
    else
        m_pendingSeek = time;
    // Starts playback only when paused, so a replay during playback just jumps.
    if (!m_player->isPlaying()) {
        m_player->play();
        setPlaying(true);
        startTicker();
    }
}

void AudioPlayback::applySeek(double time)
{
    const double duration = m_player->duration();
    // NaN or infinity counts as 0, and the time is kept within 0 and duration minus 0.1. For a 30
    // s recording, 42 becomes 29.9 and -3 becomes 0. Below 0.1 s of length the upper bound is
    // negative, and max turns it into 0.
    const double target = std::max(0.0, std::min(duration - 0.1, std::isfinite(time) ? time : 0.0));
    m_player->setPosition(target);
    setProgress(m_player->position());
}

void AudioPlayback::togglePlay()
{
    if (!m_player)
        return;
    if (m_player->isPlaying()) {
        m_player->pause();
        setPlaying(false);
    } else {
        m_player->play();
        setPlaying(true);
        startTicker();
    }
}

void AudioPlayback::scrub(double time)
{
    if (m_player)
        m_player->setPosition(time);
    // Progress follows the slider even with no player, so the bar never jumps back under the
    // cursor.
    setProgress(time);
}

void AudioPlayback::setScrubbing(bool scrubbing)
{
    m_scrubbing = scrubbing;
}

void AudioPlayback::stop()
{
    if (m_player)
        m_player->stop();
    m_ticker.stop();
    setPlaying(false);
}

void AudioPlayback::startTicker()
{
    m_ticker.start();
}

void AudioPlayback::tick()
{
    if (!m_player)
        return;
    if (!m_scrubbing)
        setProgress(m_player->position());
    // Picks up a stop the player made by itself; the ticker keeps running.
    if (!m_player->isPlaying() && m_isPlaying)
        setPlaying(false);
}

void AudioPlayback::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}

void AudioPlayback::setProgress(double seconds)
{
    // Exact comparison on purpose: any new value emits, and the same value never does.
    if (m_progress == seconds)
        return;
    m_progress = seconds;
    emit progressChanged(seconds);
}

void AudioPlayback::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    emit durationChanged(seconds);
}
