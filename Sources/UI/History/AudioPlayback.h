#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AudioPlayer;

// The recorded audio of an open conversation: one player for the channel chosen last, whether it
// plays, its position and its length. A line's replay jumps to the line's time on the line's
// channel. The progress ticker (every 0.25 s once started) brings the position up to date; while
// the bar's slider is dragged it leaves the position to the slider. Main thread only.
class AudioPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString currentChannel READ currentChannelText NOTIFY currentChannelChanged)

public:
    // Opens a recording's file; nothing when it cannot be opened.
    using OpenPlayer = std::function<std::unique_ptr<AudioPlayer>(const QString &path)>;

    static constexpr int tickMilliseconds = 250;

    // `open` makes the players (Qt Multimedia unless a test gives another); recordings are read
    // from `folder` (the recordings folder of the data root unless given).
    explicit AudioPlayback(QObject *parent = nullptr, OpenPlayer open = {}, QString folder = {});
    ~AudioPlayback() override;

    bool isPlaying() const { return m_isPlaying; }
    double progress() const { return m_progress; }
    double duration() const { return m_duration; }
    const std::optional<QString> &currentChannel() const { return m_currentChannel; }
    QString currentChannelText() const { return m_currentChannel.value_or(QString()); }
    AudioPlayer *player() const { return m_player.get(); }
    bool tickerRunning() const { return m_ticker.isActive(); }

    // Remembers the recordings (channel raw value to file name) and loads the preferred one:
    // "电脑" when present, else the first channel in text order; paused at its start.
    void load(const QMap<QString, QString> &audioFiles);
    // Plays from `time` (kept 0.1 s inside the end), on `channel` when it has a recording.
    void seek(double time, const std::optional<QString> &channel = std::nullopt);
    // The bar's play/pause button.
    void togglePlay();
    // The bar's slider: moves the position without starting or pausing anything.
    void scrub(double time);
    // While true, the ticker leaves the position alone (the slider is being dragged).
    void setScrubbing(bool scrubbing);
    // Stops the player (it stays loaded) and the ticker.
    void stop();

    void startTicker();
    // One tick of the progress ticker (the timer calls it).
    void tick();

signals:
    void isPlayingChanged(bool playing);
    void progressChanged(double seconds);
    void durationChanged(double seconds);
    void currentChannelChanged();

private:
    void switchTo(const QString &channel);
    void applySeek(double time);
    void setPlaying(bool playing);
    void setProgress(double seconds);
    void setDuration(double seconds);
    void dropPlayer();

    OpenPlayer m_open;
    QString m_folder;
    bool m_isPlaying = false;
    double m_progress = 0;
    double m_duration = 0;
    std::optional<QString> m_currentChannel;
    std::unique_ptr<AudioPlayer> m_player;
    QMap<QString, QString> m_files;
    QTimer m_ticker;
    bool m_scrubbing = false;
    // A replay asked for before the recording finished loading: its length is needed to place it.
    std::optional<double> m_pendingSeek;
};
