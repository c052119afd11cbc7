// Real playback: recordings archived the way conversations are, played through the application's
// player into a private PulseAudio server's null output, whose monitor is recorded. A line sounds
// from its first word, however long the player waited, and nothing goes on sounding once its view
// has gone.

#include "Audio/AudioArchiver.h"
#include "Model/HistoryStore.h"
#include "Model/Pronouncer.h"
#include "Model/RecordingsFolder.h"
#include "Support/AudioFixtures.h"
#include "Support/PulseTestServer.h"
#include "Support/SinkMonitor.h"
#include "Support/TestEnvironment.h"
#include "UI/AppFakes.h"
#include "UI/History/AudioPlayback.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/HomeView.h"
#include "UI/History/PlaybackBar.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"
#include "UI/Widgets/IconButton.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fakes;

namespace {

constexpr double loud = 0.05;
constexpr double quiet = 0.01;

// 16 kHz mono float, `seconds` long: silence but for a 440 Hz tone from `from` to `to`.
QString writeRecording(const QString &folder, const QString &name, double seconds, double from, double to)
{
    QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(AudioFixtures::tones(seconds, {{from, to, 0.5}}));
    return path;
}

// Archives a recording for `record` on `channel`; its file name.
QString archived(const QUuid &record, AudioChannel channel, double seconds, double from, double to)
{
    QTemporaryDir raw;
    const QString pcm = writeRecording(raw.path(), QStringLiteral("raw.f32"), seconds, from, to);
    const auto name = AudioArchiver::archive(pcm, record, channel);
    return name.value_or(QString());
}

// How many 20 ms windows from `from` on were loud, and where the first one was.
SinkMonitor::Loudness loudFrom(const QList<double> &levels, qsizetype from)
{
    SinkMonitor::Loudness result = SinkMonitor::loudness(levels.mid(from), loud);
    if (result.first >= 0)
        result.first += from;
    return result;
}

// The last half second heard is silent.
bool silentNow(SinkMonitor &monitor)
{
    const QList<double> levels = monitor.heardSoFar();
    if (levels.size() < 25)
        return false;
    return std::all_of(levels.end() - 25, levels.end(), [](double level) { return level < quiet; });
}

bool soundingNow(SinkMonitor &monitor)
{
    const QList<double> levels = monitor.heardSoFar();
    return !levels.isEmpty() && levels.last() > loud;
}

} // namespace

class TestRecordingPlayback : public QObject {
    Q_OBJECT

    // One server for the process: Qt's sound output stays with the server it first reached.
    std::unique_ptr<PulseTestServer> m_server;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PulseTestServer>();
        if (!m_server->isRunning())
            QSKIP(qPrintable(m_server->failure()));
    }

    void secondLineSoundsAndNothingElse()
    {
        TestEnvironment environment;
        const QString name = archived(QUuid::createUuid(), AudioChannel::system, 3.5, 1.0, 2.0);
        QVERIFY(!name.isEmpty());
        QVERIFY(QFile::exists(RecordingsFolder::path() + QLatin1Char('/') + name));

        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY(monitor.heardSoFar().size() > 20);

        AudioPlayback playback;
        playback.load({{QStringLiteral("电脑"), name}});
        QVERIFY(playback.player());
        playback.seek(1.0, QStringLiteral("电脑"));
        QVERIFY(playback.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(playback.duration() > 3.0, true, 10000);
        // The line, then the silence after it, to the end of the recording.
        QTRY_VERIFY_WITH_TIMEOUT(!playback.isPlaying(), 15000);
        // A player that failed is dropped; one that finished shows the end.
        QVERIFY2(playback.player(), "the player failed");
        QVERIFY2(playback.progress() >= 1.9, qPrintable(QString::number(playback.progress())));
        QTest::qWait(600);
        const QList<double> levels = monitor.stop();
        QVERIFY2(levels.size() > 100, qPrintable(QString::number(levels.size())));

        // Loud windows: one run about as long as the line (1 s = 50 windows).
        const SinkMonitor::Loudness heard = loudFrom(levels, 0);
        qsizetype last = -1;
        for (qsizetype i = 0; i < levels.size(); ++i)
            last = levels[i] > loud ? i : last;
        QVERIFY2(heard.first > 10, "the monitor heard something before playback began");
        QVERIFY2(heard.windows >= 40 && heard.windows <= 60, qPrintable(QString::number(heard.windows)));
        QVERIFY2(last - heard.first <= 62, qPrintable(QStringLiteral("%1..%2").arg(heard.first).arg(last)));
        // Silence after the line: what follows it in the recording, then nothing.
        for (qsizetype i = last + 3; i < levels.size(); ++i)
            QVERIFY2(levels[i] < quiet, qPrintable(QStringLiteral("window %1: %2").arg(i).arg(levels[i])));
    }

    void replayAfterWaitingStartsAtTheFirstWord()
    {
        TestEnvironment environment;
        const QUuid record = QUuid::createUuid();
        // The computer's line at 1–2 s, the microphone's at 2–3 s.
        const QString computer = archived(record, AudioChannel::system, 4.0, 1.0, 2.0);
        const QString microphone = archived(record, AudioChannel::mic, 4.0, 2.0, 3.0);
        QVERIFY(!computer.isEmpty() && !microphone.isEmpty());
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY(monitor.heardSoFar().size() > 20);

        AudioPlayback playback;
        playback.load({{QStringLiteral("电脑"), computer}, {QStringLiteral("我"), microphone}});
        QTRY_VERIFY(playback.duration() > 3.0);
        // The detail stays open a while before a line is replayed; each replay waits as long again.
        const struct {
            double time;
            const char *channel;
        } replays[] = {{1.0, "电脑"}, {2.0, "我"}, {1.0, "电脑"}};
        for (const auto &replay : replays) {
            QTest::qWait(3000);
            const qsizetype pressed = monitor.heardSoFar().size();
            playback.seek(replay.time, QString::fromUtf8(replay.channel));
            QVERIFY(playback.isPlaying());
            // The line and the silence after it.
            QTRY_VERIFY_WITH_TIMEOUT(monitor.heardSoFar().size() > pressed + 150, 20000);
            const SinkMonitor::Loudness heard = loudFrom(monitor.heardSoFar(), pressed);
            const QString where =
                QStringLiteral("%1 at %2 s: ").arg(QString::fromUtf8(replay.channel)).arg(replay.time);
            // The whole line (1 s = 50 windows), not seconds after the press.
            QVERIFY2(heard.windows >= 40, qPrintable(where + QString::number(heard.windows)));
            QVERIFY2(heard.first - pressed < 75, qPrintable(where + QString::number(heard.first - pressed)));
            playback.stop();
        }
    }

    void nothingSoundsOnceItsViewHasGone()
    {
        AppRig a;
        SessionRecord record;
        record.title = QStringLiteral("Long talk");
        record.date = QDateTime::currentDateTimeUtc();
        record.duration = 60;
        record.sourceLabel = QStringLiteral("听电脑");
        Segment line;
        line.english = QStringLiteral("A recording that goes on and on.");
        record.segments = {line};
        // A minute of sound: whatever stops it, it is not the end of the recording.
        record.audioFiles = QMap<QString, QString>{
            {QStringLiteral("电脑"), archived(record.id, AudioChannel::system, 60.0, 0.0, 60.0)}};
        QVERIFY(!record.audioFiles->value(QStringLiteral("电脑")).isEmpty());
        a.controller().history()->save(record);
        a.rig.settings.setOnboardingVersion(2);
        a.app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&a.app->mainWindow()));
        auto &home = *qobject_cast<HomeView *>(a.app->mainWindow().content().homeView());
        SinkMonitor monitor(PulseTestServer::outputSink);
        QVERIFY(monitor.isRecording());
        QTRY_VERIFY(monitor.heardSoFar().size() > 20);

        const auto playFromTheBar = [&] {
            home.tap(record.id);
            QVERIFY(home.detail());
            auto *bar = home.detail()->findChild<PlaybackBar *>();
            QVERIFY(bar && bar->isVisible());
            bar->playButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(soundingNow(monitor), 10000);
        };

        // Back to the list.
        playFromTheBar();
        home.detail()->findChild<QAbstractButton *>(QStringLiteral("backButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(silentNow(monitor), 10000);

        // A conversation starts: the computer's channel would hear the recording.
        playFromTheBar();
        a.listen(AudioSource::system);
        QCOMPARE(a.controller().state(), SessionState::listening);
        QTRY_VERIFY_WITH_TIMEOUT(silentNow(monitor), 10000);
        auto stop = a.controller().stop();
        Rig::pump();

        // The window closes (into the tray) while a line is read aloud over the recording.
        playFromTheBar();
        Pronouncer::say(QStringLiteral("This sentence is long enough to be cut off before its end, "
                                       "when the window that asked for it goes away."));
        a.app->mainWindow().hide();
        QTRY_VERIFY_WITH_TIMEOUT(silentNow(monitor), 10000);
        QTest::qWait(2000);
        QVERIFY(silentNow(monitor));
    }
};

QTEST_MAIN(TestRecordingPlayback)
#include "tst_RecordingPlayback.moc"
