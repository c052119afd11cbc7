#include "UI/History/PlaybackBar.h"

#include "UI/History/AudioPlayback.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/RoleLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QSlider>

#include <algorithm>
#include <cmath>

using Palette::Role;

namespace {

// A slider tinted with the accent colour, following the appearance.
class AccentSlider : public QSlider {
public:
    explicit AccentSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) { tint(); }

protected:
    void changeEvent(QEvent *event) override
    {
        QSlider::changeEvent(event);
        if (event->type() == QEvent::ApplicationPaletteChange)
            tint();
    }

private:
    void tint()
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Highlight, Palette::color(Role::accent));
        setPalette(palette);
    }
};

} // namespace

PlaybackBar::PlaybackBar(AudioPlayback &playback, QWidget *parent) : QWidget(parent), m_playback(playback)
{
    setObjectName(QStringLiteral("playbackBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);

    m_play = new IconButton(QStringLiteral("play.circle.fill"), QString(), this, 24);
    m_play->setObjectName(QStringLiteral("playButton"));
    m_play->setRole(Role::accent);
    row->addWidget(m_play);
    const QFont digits = Typography::font(Typography::Style::caption, Typography::Design::mono);
    m_elapsed = new RoleLabel(QString(), digits, Role::muted, this);
    m_elapsed->setObjectName(QStringLiteral("elapsed"));
    row->addWidget(m_elapsed);
    m_slider = new AccentSlider(this);
    m_slider->setObjectName(QStringLiteral("position"));
    // Tab reaches it, a click does not take the focus; the arrows move 5 s, Page Up/Down 30 s.
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_slider->setSingleStep(5 * sliderScale);
    m_slider->setPageStep(30 * sliderScale);
    m_slider->setAccessibleName(QStringLiteral("播放位置"));
    row->addWidget(m_slider, 1);
    m_total = new RoleLabel(QString(), digits, Role::muted, this);
    m_total->setObjectName(QStringLiteral("total"));
    row->addWidget(m_total);
    m_channel = new Chip(QString(), this);
    m_channel->setObjectName(QStringLiteral("channelTag"));
    row->addWidget(m_channel);

    connect(m_play, &QAbstractButton::clicked, &playback, &AudioPlayback::togglePlay);
    // Space plays and pauses while the bar shows, wherever the keyboard is on nothing that takes
    // Space itself (a field, a button, a line chosen with the keyboard): the window's own Space
    // pauses a running conversation only, and none runs while a saved one is open.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_MediaTogglePlayPause)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, &playback, &AudioPlayback::togglePlay);
    }
    // Only a person's moves reach the playback (valueChanged also fires when the ticker moves it):
    // a drag, a click on the groove (which jumps there) and keys are all actions.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            m_playback.scrub(double(m_slider->sliderPosition()) / sliderScale);
    });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_playback.setScrubbing(true); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_playback.setScrubbing(false);
        showProgress();
    });
    connect(&playback, &AudioPlayback::isPlayingChanged, this, &PlaybackBar::showPlaying);
    connect(&playback, &AudioPlayback::progressChanged, this, &PlaybackBar::showProgress);
    connect(&playback, &AudioPlayback::durationChanged, this, &PlaybackBar::showDuration);
    connect(&playback, &AudioPlayback::currentChannelChanged, this, &PlaybackBar::showChannel);
    showPlaying();
    showDuration();
    showProgress();
    showChannel();
}

QString PlaybackBar::timeString(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    const auto whole = qint64(std::trunc(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString PlaybackBar::elapsedText() const
{
    return m_elapsed->text();
}

QString PlaybackBar::totalText() const
{
    return m_total->text();
}

void PlaybackBar::showPlaying()
{
    const bool playing = m_playback.isPlaying();
    m_play->setSymbol(playing ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"));
    m_play->setAccessibleName(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void PlaybackBar::showProgress()
{
    m_elapsed->setText(timeString(m_playback.progress()));
    // The slider counts tenths: a screen reader hears the times as they show.
    const QString where = elapsedText() + QStringLiteral(" / ") + totalText();
    if (m_slider->accessibleDescription() != where)
        m_slider->setAccessibleDescription(where);
    // A held slider stays under the person's hand.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(std::clamp(m_playback.progress(), 0.0, 1e7) * sliderScale)));
    }
}

void PlaybackBar::showDuration()
{
    const double duration = m_playback.duration();
    m_total->setText(timeString(duration));
    const double span = std::isfinite(duration) ? std::clamp(duration, 1.0, 1e7) : 1.0;
    const QSignalBlocker quiet(m_slider);
    m_slider->setRange(0, int(std::lround(span * sliderScale)));
    showProgress();
}

void PlaybackBar::showChannel()
{
    const auto &channel = m_playback.currentChannel();
    m_channel->setVisible(channel.has_value());
    m_channel->setText(channel.value_or(QString()));
}

void PlaybackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Role::surface));
    Painters::hairlineBottom(painter, QRectF(rect()));
}
