// The playback of a conversation's recordings over fake players, and its bar; offscreen.

#include "FakeAudioPlayer.h"
#include "UI/History/AudioPlayback.h"
#include "UI/History/PlaybackBar.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Theme/Appearance.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/IconButton.h"

#include <QAccessible>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using Files = QMap<QString, QString>;
const QString mic = QStringLiteral("我");
const QString computer = QStringLiteral("电脑");

// Players made for the files named here, with their lengths; other files cannot be opened.
struct PlayerRig {
    QMap<QString, double> lengths{{QStringLiteral("r-我.m4a"), 30.0}, {QStringLiteral("r-电脑.m4a"), 60.0}};
    bool loadAtOnce = true;
    QList<QPointer<FakeAudioPlayer>> made;
    AudioPlayback playback{nullptr, [this](const QString &path) { return open(path); }, QStringLiteral("/recordings")};

    std::unique_ptr<AudioPlayer> open(const QString &path)
    {
        const QString name = path.section(QLatin1Char('/'), -1);
        if (!lengths.contains(name))
            return nullptr;
        auto player = std::make_unique<FakeAudioPlayer>(path, lengths.value(name));
        player->loadedNow = loadAtOnce;
        made << player.get();
        return player;
    }
    FakeAudioPlayer *current() { return static_cast<FakeAudioPlayer *>(playback.player()); }
    static QMap<QString, QString> both()
    {
        return {{QStringLiteral("我"), QStringLiteral("r-我.m4a")},
                {QStringLiteral("电脑"), QStringLiteral("r-电脑.m4a")}};
    }
};

// A bar shown in an appearance, both recordings loaded.
struct ShownBar {
    PlayerRig rig;
    PlaybackBar bar{rig.playback};
    explicit ShownBar(bool dark)
    {
        Appearance::apply(dark);
        bar.resize(520, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        rig.playback.load(PlayerRig::both());
    }
};

} // namespace

class TestAudioPlayback : public QObject {
    Q_OBJECT

private slots:
    void loadPrefersTheComputer_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("both") << PlayerRig::both() << computer;
        QTest::newRow("microphone alone") << Files{{mic, QStringLiteral("r-我.m4a")}} << mic;
        QTest::newRow("first in text order") << Files{{QStringLiteral("b"), QStringLiteral("r-我.m4a")},
                                                      {QStringLiteral("a"), QStringLiteral("r-电脑.m4a")}}
                                             << QStringLiteral("a");
        QTest::newRow("empty") << Files{} << QString();
    }
    void loadPrefersTheComputer()
    {
        QFETCH(Files, files);
        QFETCH(QString, loaded);
        PlayerRig rig;
        rig.playback.load(files);
        QCOMPARE(rig.playback.currentChannelText(), loaded);
        QCOMPARE(bool(rig.playback.player()), !loaded.isEmpty());
        QVERIFY(!rig.playback.isPlaying());
        if (!loaded.isEmpty()) {
            QCOMPARE(rig.current()->path, QStringLiteral("/recordings/") + files.value(loaded));
            QVERIFY(!rig.current()->playing);
        }
    }

    void replayPlacesTheLine_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 60.0 << 12.5 << 12.5;
        QTest::newRow("at the end") << 60.0 << 60.0 << 59.9;
        QTest::newRow("past the end") << 60.0 << 500.0 << 59.9;
        QTest::newRow("before the start") << 60.0 << -3.0 << 0.0;
        QTest::newRow("shorter than 0.1 s") << 0.05 << 0.02 << 0.0;
        QTest::newRow("not a number") << 60.0 << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void replayPlacesTheLine()
    {
        QFETCH(double, length);
        QFETCH(double, time);
        QFETCH(double, expected);
        PlayerRig rig;
        rig.lengths[QStringLiteral("r-电脑.m4a")] = length;
        rig.playback.load(PlayerRig::both());
        rig.playback.seek(time, computer);
        QCOMPARE(rig.current()->at, expected);
        QCOMPARE(rig.playback.progress(), expected);
        QVERIFY(rig.playback.isPlaying() && rig.current()->playing);
        QVERIFY(rig.playback.tickerRunning());
    }

    void replaySwitchesChannels()
    {
        PlayerRig rig;
        rig.playback.load(PlayerRig::both());
        rig.playback.seek(10, computer);
        QPointer<FakeAudioPlayer> first = rig.current();
        // A line of the other channel while playing: that recording plays on from the line's time.
        rig.playback.seek(7, mic);
        QCOMPARE(rig.playback.currentChannelText(), mic);
        QVERIFY(!first || !first->playing);
        QCOMPARE(rig.current()->at, 7.0);
        QVERIFY(rig.current()->playing);
        QCOMPARE(rig.playback.duration(), 30.0);
        // A channel without a recording, or none: the loaded one, from the line's time.
        rig.playback.seek(3, QStringLiteral("别的"));
        rig.playback.seek(4);
        QCOMPARE(rig.playback.currentChannelText(), mic);
        QCOMPARE(rig.current()->at, 4.0);
        QCOMPARE(rig.made.size(), 2);
        // After a pause, a line of the other channel plays that recording.
        rig.playback.togglePlay();
        rig.playback.seek(5, computer);
        QVERIFY(rig.current()->playing);
        QCOMPARE(rig.current()->at, 5.0);
    }

    void endThenPlayAgain()
    {
        PlayerRig rig;
        rig.playback.load(PlayerRig::both());
        QSignalSpy playing(&rig.playback, &AudioPlayback::isPlayingChanged);
        rig.playback.togglePlay();
        QVERIFY(rig.playback.isPlaying());
        rig.current()->reachEnd();
        QVERIFY(!rig.playback.isPlaying());
        // The end shows as soon as the player says so.
        QCOMPARE(rig.playback.progress(), 60.0);
        QVERIFY(rig.playback.tickerRunning());
        rig.playback.tick();
        QCOMPARE(rig.playback.progress(), 60.0);
        rig.playback.togglePlay();
        QVERIFY(rig.current()->playing && rig.playback.isPlaying());
        QCOMPARE(playing.count(), 3);
        // The ticker also notices a player that stopped by itself.
        rig.current()->playing = false;
        rig.playback.tick();
        QVERIFY(!rig.playback.isPlaying());
        rig.playback.stop();
        QVERIFY(!rig.playback.tickerRunning());
        QCOMPARE(rig.playback.currentChannelText(), computer);
    }

    void seekBeforeLoadingWaitsForIt()
    {
        PlayerRig rig;
        rig.loadAtOnce = false;
        rig.playback.load(PlayerRig::both());
        QCOMPARE(rig.playback.duration(), 0.0);
        rig.playback.seek(75, computer);
        QVERIFY(rig.playback.isPlaying());
        QVERIFY(!rig.current()->playing);
        rig.current()->finishLoading();
        QCOMPARE(rig.playback.duration(), 60.0);
        QCOMPARE(rig.current()->at, 59.9);
        QVERIFY(rig.current()->playing);
    }

    void unplayableRecordings()
    {
        PlayerRig rig;
        rig.playback.load({{computer, QStringLiteral("missing.m4a")}});
        QCOMPARE(rig.playback.currentChannelText(), computer);
        QVERIFY(!rig.playback.player());
        rig.playback.seek(3, computer);
        rig.playback.togglePlay();
        QVERIFY(!rig.playback.isPlaying());
        QCOMPARE(rig.playback.duration(), 0.0);

        // One that fails while loading leaves no player either.
        PlayerRig late;
        late.loadAtOnce = false;
        late.playback.load(PlayerRig::both());
        late.playback.seek(2);
        late.current()->fail();
        QVERIFY(!late.playback.player());
        QVERIFY(!late.playback.isPlaying());
        QTRY_VERIFY(!late.made.first());
    }

    void timeStrings_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("truncated") << 65.9 << QStringLiteral("1:05");
        QTest::newRow("ten minutes") << 600.0 << QStringLiteral("10:00");
        QTest::newRow("no hours") << 3725.0 << QStringLiteral("62:05");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0:00");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0:00");
    }
    void timeStrings()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlaybackBar::timeString(seconds), text);
    }

    void barShowsAndDrives()
    {
        PlayerRig rig;
        PlaybackBar bar(rig.playback);
        bar.resize(520, 40);
        bar.show();
        QVERIFY(bar.channelTag()->isHidden());
        QCOMPARE(bar.slider()->maximum(), 10); // nothing loaded: 0 to 1 s

        rig.playback.load(PlayerRig::both());
        QCOMPARE(bar.channelTag()->text(), computer);
        QVERIFY(!bar.channelTag()->isHidden());
        QCOMPARE(bar.totalText(), QStringLiteral("1:00"));
        QCOMPARE(bar.slider()->maximum(), 600);

        QTest::mouseClick(bar.playButton(), Qt::LeftButton);
        QVERIFY(rig.current()->playing);
        QCOMPARE(bar.playButton()->symbol(), QStringLiteral("pause.circle.fill"));
        rig.current()->at = 65.0 / 2;
        rig.playback.tick();
        QCOMPARE(bar.elapsedText(), QStringLiteral("0:32"));
        QCOMPARE(bar.slider()->value(), 325);
        QTest::mouseClick(bar.playButton(), Qt::LeftButton);
        QCOMPARE(bar.playButton()->symbol(), QStringLiteral("play.circle.fill"));

        // Dragging while paused moves the position, starts nothing; the ticker does not pull the
        // held slider back.
        bar.slider()->setSliderDown(true);
        bar.slider()->setSliderPosition(450);
        QCOMPARE(rig.current()->at, 45.0);
        QCOMPARE(bar.elapsedText(), QStringLiteral("0:45"));
        rig.current()->at = 20.0; // the player has not caught up yet
        rig.playback.tick();
        QCOMPARE(bar.slider()->sliderPosition(), 450);
        QCOMPARE(bar.elapsedText(), QStringLiteral("0:45"));
        bar.slider()->setSliderDown(false);
        QVERIFY(!rig.playback.isPlaying() && !rig.current()->playing);
        rig.current()->at = 45.0;
        rig.playback.tick();
        QCOMPARE(bar.slider()->value(), 450);

        // A recording shorter than a second: the slider still spans 1 s.
        rig.lengths[QStringLiteral("r-我.m4a")] = 0.4;
        rig.playback.seek(0, mic);
        QCOMPARE(bar.slider()->maximum(), 10);
        QCOMPARE(bar.channelTag()->text(), mic);
        QCOMPARE(bar.totalText(), QStringLiteral("0:00"));
    }

    // The bar by the keyboard: Tab reaches 播放/暂停 and the slider, Return and Space press the
    // button, the arrows move the position, and Space plays and pauses where nothing else takes
    // it: a line's replay (a seek) stops there instead of playing to its end.
    void barByKeyboard()
    {
        TextFieldKeyGuard::install(); // as the main window does
        ShownBar shown(false);
        PlaybackBar &bar = shown.bar;
        bar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        const auto key = [&bar](int key) {
            QTest::keyClick(bar.windowHandle(), Qt::Key(key));
            QTest::qWait(120);
        };
        for (int i = 0; i < 3 && !bar.playButton()->hasFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY(bar.playButton()->hasFocus());
        QAccessibleInterface *play = QAccessible::queryAccessibleInterface(bar.playButton());
        QCOMPARE(play->text(QAccessible::Name), QStringLiteral("播放"));
        key(Qt::Key_Return);
        QVERIFY(shown.rig.playback.isPlaying());
        QCOMPARE(play->text(QAccessible::Name), QStringLiteral("暂停"));
        key(Qt::Key_Space);
        QVERIFY(!shown.rig.playback.isPlaying());

        key(Qt::Key_Tab);
        QVERIFY(bar.slider()->hasFocus());
        key(Qt::Key_Right);
        QCOMPARE(shown.rig.current()->at, 5.0);
        key(Qt::Key_PageUp);
        QCOMPARE(shown.rig.current()->at, 35.0);
        QCOMPARE(QAccessible::queryAccessibleInterface(bar.slider())->text(QAccessible::Description),
                 QStringLiteral("0:35 / 1:00"));
        QVERIFY(!shown.rig.playback.isPlaying());
        key(Qt::Key_Space);
        QVERIFY(shown.rig.playback.isPlaying());
        key(Qt::Key_Space);
        QVERIFY(!shown.rig.playback.isPlaying());

        bar.slider()->clearFocus();
        shown.rig.playback.seek(12, mic);
        QVERIFY(shown.rig.current()->playing);
        key(Qt::Key_Space);
        QVERIFY(!shown.rig.playback.isPlaying() && !shown.rig.current()->playing);
    }

    // A click on the groove jumps to the point clicked, as on a desktop media player, and the
    // slider stays there when the button comes up.
    void clickOnTheGrooveJumpsThere()
    {
        ShownBar shown(false);
        FakeAudioPlayer *player = shown.rig.current();
        QSlider *slider = shown.bar.slider();
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        QVERIFY2(std::abs(player->at - 45.0) < 2.0, qPrintable(QString::number(player->at)));
        QCOMPARE(slider->value(), int(std::lround(player->at * 10)));
        QVERIFY(!player->playing);
    }

    // The part of the track still to play stands out from the bar in both appearances, and the
    // knob is a filled disc in dark as it is on the light bar, not a faint ring.
    void unplayedTrackIsSeen_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void unplayedTrackIsSeen()
    {
        QFETCH(bool, dark);
        ShownBar shown(dark);
        QSlider *slider = shown.bar.slider();
        const QImage image = shown.bar.grab().toImage();
        // Three quarters along the slider, well past the knob at the start: the pixel that stands
        // out most across the slider's middle rows is the track's.
        const QColor bar_ = Palette::color(Palette::Role::surface, dark);
        QColor track = bar_;
        for (int dy = -4; dy <= 4; ++dy) {
            const QPoint at = slider->geometry().topLeft() + QPoint(slider->width() * 3 / 4, slider->height() / 2 + dy);
            const QColor pixel = image.pixelColor(at * image.devicePixelRatio());
            if (std::abs(pixel.lightness() - bar_.lightness()) > std::abs(track.lightness() - bar_.lightness()))
                track = pixel;
        }
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const double a = luminance(track) + 0.05;
        const double b = luminance(bar_) + 0.05;
        const double contrast = std::max(a, b) / std::min(a, b);
        QVERIFY2(contrast > 1.5,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(track.name(), bar_.name()).arg(contrast)));
        // The knob sits at the start; its middle is its fill.
        const QPoint knobAt = slider->geometry().topLeft()
                              + QPoint(slider->style()->pixelMetric(QStyle::PM_SliderLength) / 2, slider->height() / 2);
        const QColor knob = image.pixelColor(knobAt * image.devicePixelRatio());
        if (dark) {
            const double k = luminance(knob) + 0.05;
            const double knobContrast = std::max(k, b) / std::min(k, b);
            QVERIFY2(knobContrast >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(knob.name(), bar_.name()).arg(knobContrast)));
        } else {
            QCOMPARE(knob.name(), bar_.name()); // a white disc on the white bar, drawn by its outline
        }
        Appearance::apply(false);
    }
};

QTEST_MAIN(TestAudioPlayback)
#include "tst_AudioPlayback.moc"
