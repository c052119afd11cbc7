// The conversation detail's review tab and the playback bar in their main states, light and dark, as PNG files in
// <build>/gallery. Run alone: build/Tests/test_UI_History_ReviewGallery.

#include "FakeAudioPlayer.h"
#include "Model/HistoryStore.h"
#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/GalleryShots.h"
#include "UI/History/AudioPlayback.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"
#include "UI/History/PlaybackBar.h"
#include "UI/History/RevealedLines.h"
#include "UI/Widgets/IconButton.h"

#include <QImage>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Each picture that gallery::shootFresh returns for this name is loaded back and must have exactly
// the requested size, so a widget that grows or shrinks past its frame fails the test.
void shootBoth(const QString &name, QSize size, const std::function<std::unique_ptr<QWidget>()> &make)
{
    for (const QString &path : gallery::shootFresh(name, size, make))
        QCOMPARE(QImage(path).size(), size);
}

// Leaving `chinese` as nullopt gives a line with no translation, and `origin` defaults to no
// channel at all.
Segment line(const QString &english, std::optional<QString> chinese, std::optional<AudioChannel> origin = std::nullopt)
{
    Segment s;
    s.english = english;
    s.chinese = std::move(chinese);
    s.origin = origin;
    return s;
}

// The final order is welcome, attention, the Chinese break, then the very long word. The break is
// inserted at index 2 after the others are built, so the attention line stays at index 1, where
// review() saves a word and reveals it.
SessionRecord lecture()
{
    SessionRecord record;
    record.title = QStringLiteral("神经网络讲座");
    record.audioFiles = QMap<QString, QString>{{QStringLiteral("电脑"), QStringLiteral("a-电脑.m4a")}};
    record.segments = {
        line(QStringLiteral("Welcome back to the lecture on neural networks."),
             QStringLiteral("欢迎回到神经网络的讲座。"), AudioChannel::system),
        line(QStringLiteral("Today we look at attention, the idea behind transformers — it's from 2017."),
             QStringLiteral("今天我们来看注意力机制，也就是 Transformer 背后的想法——它出自 2017 年。"),
             AudioChannel::system),
        line(QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis is a very long word indeed."), std::nullopt,
             AudioChannel::mic),
    };
    Segment chinese = line(QStringLiteral("我们先休息五分钟吧。"), std::nullopt, AudioChannel::mic);
    chinese.language = QStringLiteral("zh");
    chinese.speaker = QStringLiteral("说话人 2");
    // Segments are copied out to a QList to insert the line, then assigned back as a whole.
    QList<Segment> lines = record.segments.toList();
    lines.insert(2, chinese);
    record.segments = lines;
    return record;
}

// The bar as the window holds it: the window keeps the keyboard until Tab brings it to a control,
// so no focus frame shows at rest.
std::unique_ptr<QWidget> inWindow(std::unique_ptr<PlaybackBar> bar)
{
    auto window = std::make_unique<QWidget>();
    window->setFocusPolicy(Qt::ClickFocus);
    window->setFocus();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the released bar to the window, which owns and deletes it from here on.
    layout->addWidget(bar.release());
    return window;
}

} // namespace

class TestReviewGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both settings are made once before any test case runs, so every picture is taken under
        // the same environment value and time.
        qputenv("VORNALIS_APPEARANCE", "");
        gallery::fixTime();
    }

    void review()
    {
        TestEnvironment environment;
        ManualClock clock;
        VocabStore vocab(clock);
        const SessionRecord record = lecture();
        vocab.toggle(QStringLiteral("attention,"), record.segments[1].english, record.segments[1].chinese,
                     record.title);
        vocab.toggle(QStringLiteral("lecture"), record.segments[0].english, record.segments[0].chinese, record.title);
        HistoryStore history;
        FakeDesktopLinks desktop;
        const auto reviewTab = [&](bool revealed) {
            auto detail = std::make_unique<ConversationDetail>(record, history, &vocab, true,
                                                               QStringLiteral("readback"), desktop, [] {});
            detail->setPronounce([](const QString &) {});
            if (revealed)
                detail->revealedLines()->toggle(record.segments[1].id);
            return detail;
        };
        // The wide review picture has the attention line revealed. The narrow one below leaves it
        // hidden.
        shootBoth(QStringLiteral("review"), QSize(520, 560), [&] { return reviewTab(true); });
        // Narrow: the words wrap, the very long one alone in its row.
        shootBoth(QStringLiteral("review-narrow"), QSize(440, 640), [&] { return reviewTab(false); });

        // The keyboard's current control (a word) and row in the style's focus look, over a
        // read-back line with a word selected by a double-click.
        for (const bool dark : {false, true}) {
            // Each tab is shot once in light and once in dark, with a fresh detail for each shot.
            gallery::setAppearance(dark);
            for (const auto tab : {ConversationDetail::Tab::review, ConversationDetail::Tab::readback}) {
                auto detail = reviewTab(false);
                detail->resize(520, 560);
                detail->show();
                detail->setTab(tab);
                detail->activateWindow();
                // Keys and focus go to the active window, so the shot waits until the detail is
                // active.
                QVERIFY(QTest::qWaitForWindowActive(detail.get()));
                LineListView &lines = *detail->lines(tab);
                const bool review = tab == ConversationDetail::Tab::review;
                // On the read-back tab, a double-click at a point inside row 0 selects a word
                // before the keyboard moves.
                if (!review)
                    QTest::mouseDClick(lines.viewport(), Qt::LeftButton, {},
                                       lines.rowRect(0).topLeft() + QPoint(60, 32));
                lines.setFocus(Qt::TabFocusReason);
                // Moved there by the keyboard, as the focus look shows only then.
                lines.setCurrent(review ? 2 : 0, review ? 2 : -1);
                // Right moves on from the current word in the review row, and Down moves on from
                // row 0 in read-back. Either way, the current item arrives by a key press.
                QTest::keyClick(&lines, review ? Qt::Key_Right : Qt::Key_Down);
                gallery::shoot(*detail,
                               review ? QStringLiteral("review-keyboard") : QStringLiteral("readback-keyboard"), dark);
            }
        }
        // The appearance is put back to light so later shots start from the default.
        gallery::setAppearance(false);
    }

    void playbackBar()
    {
        // Any path ending in "missing" opens no player at all. Fakes for the 电脑 channel report 600
        // s and every other channel 95 s, so the bar's channels differ in length.
        const auto open = [](const QString &path) -> std::unique_ptr<AudioPlayer> {
            if (path.endsWith(QStringLiteral("missing")))
                return nullptr;
            return std::unique_ptr<AudioPlayer>(
                new FakeAudioPlayer(path, path.contains(QStringLiteral("电脑")) ? 600.0 : 95.0));
        };
        const QMap<QString, QString> files{{QStringLiteral("我"), QStringLiteral("r-我.m4a")},
                                           {QStringLiteral("电脑"), QStringLiteral("r-电脑.m4a")}};
        // Loaded but never seeked, this one shows the bar at rest.
        AudioPlayback paused(nullptr, open, QStringLiteral("/recordings"));
        paused.load(files);
        shootBoth(QStringLiteral("playback-paused"), QSize(520, 42),
                  [&] { return inWindow(std::make_unique<PlaybackBar>(paused)); });

        AudioPlayback playing(nullptr, open, QStringLiteral("/recordings"));
        playing.load(files);
        // 65.9 s lies inside the 95 s of the 我 channel.
        playing.seek(65.9, QStringLiteral("我"));
        playing.stop(); // no ticker while the pictures are taken
        shootBoth(QStringLiteral("playback-playing"), QSize(520, 42), [&] {
            auto bar = std::make_unique<PlaybackBar>(playing);
            // stop() left the play symbol in place, so the pause symbol is set by hand to picture
            // the playing state.
            bar->playButton()->setSymbol(QStringLiteral("pause.circle.fill"));
            return inWindow(std::move(bar));
        });

        AudioPlayback empty(nullptr, open, QStringLiteral("/recordings"));
        // The only file opens no player, which gives the bar its unopened state.
        empty.load({{QStringLiteral("电脑"), QStringLiteral("missing")}});
        shootBoth(QStringLiteral("playback-unopened"), QSize(520, 42),
                  [&] { return inWindow(std::make_unique<PlaybackBar>(empty)); });
    }
};

QTEST_MAIN(TestReviewGallery)
#include "tst_ReviewGallery.moc"
