#pragma once

#include <QWidget>

class AudioPlayback;
class Chip;
class ElidedLabel;
class IconButton;
class QLabel;
class QSlider;

// The strip over a conversation's lines that shows and drives its playback: play/pause, the
// elapsed time, a position slider, the total time and the loaded channel's tag. While the slider
// is held, the playback's ticker does not move it: the person's drag wins.
class PlaybackBar : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackBar(AudioPlayback &playback, QWidget *parent = nullptr);

    // "m:ss", minutes not folded into hours; a time that is not a finite number shows as 0:00.
    static QString timeString(double seconds);
    // The slider counts tenths of a second.
    static constexpr int sliderScale = 10;

    IconButton *playButton() const { return m_play; }
    QSlider *slider() const { return m_slider; }
    QString elapsedText() const;
    QString totalText() const;
    Chip *channelTag() const { return m_channel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPlaying();
    void showProgress();
    void showDuration();
    void showChannel();

    AudioPlayback &m_playback;
    IconButton *m_play;
    QLabel *m_elapsed;
    QSlider *m_slider;
    QLabel *m_total;
    Chip *m_channel;
};
