#include "App/SessionFakes.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using namespace fakes;

namespace {

QList<float> markers(int from, int to)
{
    QList<float> list;
    for (int m = from; m <= to; ++m)
        list << float(m);
    return list;
}

// Hands one buffer of `frames` at `rate` to the channel's handler, as capture would.
void feedSized(Rig &rig, AudioChannel channel, float db, float marker, double rate, int frames)
{
    rig.controller->channelHandler(channel)(buffer(db, marker, rate, frames));
    Rig::pump();
}

// Listens to `source` until the silence puts the controller in standby; gives the first transcriber.
Transcriber *standingBy(Rig &rig, AudioSource source)
{
    rig.startListening(source);
    rig.clock.advance(4.5);
    return rig.transcribers.at(0);
}

} // namespace

class TestSessionRouting : public QObject {
    Q_OBJECT

    // A conversation without capture whose gate holds its answers back: buffer 1 waits for it.
    static SessionController &listenWithHeldGate(Rig &rig, Latch &gate)
    {
        SessionController &c = rig.make();
        c.setCaptureDisabled(true);
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -90, 0);
        rig.gate->answerLatch = &gate;
        rig.feed(AudioChannel::mic, -20, 1); // asks the gate, which takes its time
        return c;
    }

private slots:
    void standbyNeedsSilenceOnEveryChannel()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        QCOMPARE(rig.gate->resets, 1);
        const QStringList before = logLines();
        rig.clock.advance(4.0);
        QVERIFY(!c.standby()); // exactly 4 s is not yet longer than 4 s
        rig.clock.advance(0.5);
        QVERIFY(c.standby());
        QCOMPARE(logSince(before), QStringList{"低功耗待命：静音 4s，暂停识别"});
        QCOMPARE(rig.gate->resets, 2);
        // Both captures hear of it: they may deliver larger buffers meanwhile.
        QCOMPARE(rig.captures.size(), size_t(2));
        for (const Capture *capture : rig.captures)
            QCOMPARE(capture->standby, std::optional<bool>(true));

        // Voice on one channel alone keeps the conversation out of standby.
        Rig other;
        SessionController &d = other.make();
        other.startListening(AudioSource::both);
        for (int i = 0; i < 10; ++i) {
            other.feed(AudioChannel::system, -20);
            other.clock.advance(1.0);
        }
        QVERIFY(!d.standby());
    }

    void wakeFeedsThePreRollFirstAndInOrder()
    {
        Rig rig;
        SessionController &c = rig.make();
        Transcriber *t = standingBy(rig, AudioSource::microphone);
        QVERIFY(c.standby());
        const double entered = rig.clock.now();

        // Buffers of 4096 frames at 48 kHz, 85 ms each.
        auto feed = [&rig](float db, float marker) { feedSized(rig, AudioChannel::mic, db, marker, 48000.0, 4096); };
        for (int m = 1; m <= 14; ++m)
            feed(-70, m); // silence: kept, never fed
        feed(-50, 15);    // voiced in standby (above -65)
        feed(-70, 16);    // the run goes back to 0
        QCOMPARE(t->fed, QList<float>());

        // Two voiced in a row 2 s into standby: the dwell keeps standby on, the pre-roll is fed anyway.
        rig.clock.advance(2.0);
        feed(-50, 17);
        QCOMPARE(t->fed, QList<float>());
        feed(-50, 18);
        QVERIFY(c.standby());
        QCOMPARE(t->fed, markers(7, 18)); // the newest second: 12 buffers, the current one last

        // Standby then ends from the tick once the dwell has passed; later buffers go straight on.
        const QStringList before = logLines();
        rig.clock.advance(entered + 4.2 - rig.clock.now());
        QVERIFY(!c.standby());
        QCOMPARE(logSince(before), QStringList{"检测到人声，恢复识别（待命 4s）"});
        rig.feed(AudioChannel::mic, -20, 19);
        QCOMPARE(t->fed.last(), 19.0f);
    }

    // The pre-roll and the gate's window are lengths of audio, not counts of buffers: capture may
    // cut the same sound into 85 ms buffers or 20 ms ones.
    void preRollAndGateWindowDoNotDependOnTheBufferSize_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("preRolled");
        QTest::newRow("85 ms at 48 kHz") << 48000.0 << 4096 << 12;
        QTest::newRow("23 ms at 48 kHz") << 48000.0 << 1100 << 44;
        QTest::newRow("11 ms at 16 kHz") << 16000.0 << 170 << 95;
    }
    void preRollAndGateWindowDoNotDependOnTheBufferSize()
    {
        QFETCH(double, rate);
        QFETCH(int, frames);
        QFETCH(int, preRolled);
        const double seconds = frames / rate;
        {
            // Speech after silence: the gate's second question covers one whole detector chunk.
            Rig rig;
            rig.make();
            rig.startListening(AudioSource::microphone);
            feedSized(rig, AudioChannel::mic, -90, 0, rate, frames);
            const int buffersInASecond = int(std::ceil(1.0 / seconds));
            for (int buffer = 0; buffer < buffersInASecond; ++buffer) {
                rig.clock.advance(seconds);
                feedSized(rig, AudioChannel::mic, -20, 0, rate, frames);
            }
            QCOMPARE(rig.gate->consultedSizes.size(), size_t(2));
            QCOMPARE(rig.gate->consultedSizes.back(), size_t(4096));
        }
        {
            // Two seconds of silence in standby, then two voiced buffers: about a second is fed.
            Rig rig;
            SessionController &c = rig.make();
            Transcriber *t = standingBy(rig, AudioSource::microphone);
            QVERIFY(c.standby());
            const int silent = static_cast<int>(2.0 / seconds);
            for (int m = 1; m <= silent + 2; ++m)
                feedSized(rig, AudioChannel::mic, m > silent ? -50 : -70, float(m), rate, frames);
            QCOMPARE(t->fed, markers(silent + 3 - preRolled, silent + 2));
        }
    }

    void wakeAfterALongStandbyLogsItsWholeSeconds()
    {
        Rig rig;
        SessionController &c = rig.make();
        Transcriber *t = standingBy(rig, AudioSource::microphone);
        QVERIFY(c.standby());
        rig.feed(AudioChannel::mic, -70, 1);
        rig.clock.advance(12.7);
        QVERIFY(c.standby());
        const QStringList before = logLines();
        rig.feed(AudioChannel::mic, -40, 2);
        rig.feed(AudioChannel::mic, -40, 3);
        QVERIFY(!c.standby());
        QCOMPARE(logSince(before), QStringList{"检测到人声，恢复识别（待命 12s）"});
        QCOMPARE(t->fed, (QList<float>{1, 2, 3}));
        rig.feed(AudioChannel::mic, -40, 4);
        QCOMPARE(t->fed, (QList<float>{1, 2, 3, 4}));
    }

    void channelsShareOneRun()
    {
        Rig rig;
        SessionController &c = rig.make();
        standingBy(rig, AudioSource::both);
        QVERIFY(c.standby());
        for (int i = 0; i < 6; ++i) {
            rig.feed(AudioChannel::mic, -40, i);
            rig.feed(AudioChannel::system, -70, i);
        }
        QVERIFY(c.standby());
        QCOMPARE(rig.transcribers.at(0)->fed, QList<float>());
        QCOMPARE(rig.transcribers.at(1)->fed, QList<float>());
    }

    void gateAnswerBeforeStandbyLetsItEndEarly()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.gate->answer = true;
        rig.feed(AudioChannel::mic, -60, 1); // the first buffer only sets the floor
        QVERIFY(rig.gate->consultedSizes.empty());
        rig.feed(AudioChannel::mic, -45, 2); // quiet for the level rule, speech for the gate
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(1));
        QCOMPARE(rig.transcribers.at(0)->fed, (QList<float>{1, 2}));

        rig.gate->answer = std::nullopt;
        rig.clock.advance(4.5);
        QVERIFY(c.standby());
        rig.clock.advance(0.5);
        rig.feed(AudioChannel::mic, -50, 3);
        rig.feed(AudioChannel::mic, -50, 4);
        QVERIFY(!c.standby());
    }

    void gateIsAskedOnlyWhenTheLevelStandsOut()
    {
        Rig rig;
        SessionController &c = rig.make();
        c.setCaptureDisabled(true); // fed buffers route exactly like captured ones
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -90);
        rig.feed(AudioChannel::mic, -80); // at the gate floor
        QVERIFY(rig.gate->consultedSizes.empty());
        rig.feed(AudioChannel::mic, -79);
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(1));
        rig.feed(AudioChannel::mic, -20); // within 0.5 s of the last consultation
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(1));
        rig.clock.advance(0.5);
        // A 48 kHz buffer reaches the gate as 16 kHz samples.
        c.channelHandler(AudioChannel::mic)(buffer(-20, 0, 48000.0, 4800));
        Rig::pump();
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(2));
        QVERIFY(rig.gate->consultedSizes.back() > 1500 && rig.gate->consultedSizes.back() <= 1600);
        QCOMPARE(rig.transcribers.at(0)->fed.size(), 5);
    }

    void buffersReachTheTranscriberInDeliveryOrderWhileTheGateThinks()
    {
        Rig rig;
        Latch slowGate;
        listenWithHeldGate(rig, slowGate);
        rig.feed(AudioChannel::mic, -20, 2); // too soon to ask again
        rig.feed(AudioChannel::mic, -90, 3);
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(1));
        QCOMPARE(rig.transcribers.at(0)->fed, QList<float>{0});
        slowGate.open();
        Rig::pump();
        QCOMPARE(rig.transcribers.at(0)->fed, (QList<float>{0, 1, 2, 3}));
    }

    // A gate that never answers stops nothing: after half a second the buffer is judged by its
    // level alone, the gate is not asked again while it still owes that answer, and the queue is
    // bounded. Noise that only the gate could have called speech lets the listening stand by.
    void aGateThatNeverAnswersLeavesTheLevelToJudge()
    {
        Rig rig;
        Latch stuck;
        SessionController &c = rig.make();
        c.setCaptureDisabled(true);
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -90, 0);
        rig.gate->answerLatch = &stuck;
        rig.feed(AudioChannel::mic, -70, 1); // noise above the floor: the gate is asked and keeps quiet
        const QStringList before = logLines();
        for (int i = 0; i < 600; ++i)
            c.channelHandler(AudioChannel::mic)(buffer(-90, 2));
        Rig::pump();
        QCOMPARE(logSince(before), QStringList{"⚠️ 音频处理积压，丢弃新到的音频"});
        QCOMPARE(rig.transcribers.at(0)->fed, QList<float>{0});

        rig.clock.advance(0.5);
        Rig::pump();
        QCOMPARE(rig.transcribers.at(0)->fed.size(), 1 + 1 + 500);
        QCOMPARE(rig.transcribers.at(0)->fed.at(1), 1.0f);
        QVERIFY(!c.standby());
        for (int i = 0; i < 9; ++i) {
            rig.clock.advance(0.5);
            rig.feed(AudioChannel::mic, -70, 3);
        }
        QCOMPARE(rig.gate->consultedSizes.size(), size_t(1));
        QVERIFY(c.standby());
        rig.feed(AudioChannel::mic, -20, 4); // loud enough without the gate
        rig.feed(AudioChannel::mic, -20, 5);
        QCOMPARE(rig.transcribers.at(0)->fed.last(), 5.0f);
        stuck.open();
        Rig::pump();
    }

    void pausedConversationOnlyMovesTheLevel()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -60);
        c.pause();
        rig.clock.advance(1.0);
        rig.feed(AudioChannel::mic, -20, 1);
        QCOMPARE(c.levelDB(), -20.0f);
        QVERIFY(rig.gate->consultedSizes.empty());
        QCOMPARE(rig.transcribers.at(0)->fed, QList<float>{0});
        // lastBufferDate still moved: no silence hint after the pause, nor after resuming.
        c.resume();
        rig.clock.advance(0.5);
        QVERIFY(!c.silentHint());
    }

    void levelIsPublishedByRateAndStep()
    {
        struct Step {
            double after;
            float db;
            float published;
        };
        auto run = [](Rig &rig, const QList<Step> &steps) {
            for (const Step &step : steps) {
                rig.clock.advance(step.after);
                rig.feed(AudioChannel::mic, step.db);
                QCOMPARE(rig.controller->levelDB(), step.published);
            }
        };
        {
            Rig rig;
            rig.make();
            rig.startListening(AudioSource::microphone);
            run(rig, {{0.0, -20, -20}, {0.05, -10, -20}, {0.02, -10, -10}, {0.1, -11.4f, -10}, {0.1, -11.6f, -11.6f}});
        }
        {
            // In standby with the diagnostics sheet hidden: 1 s and 6 dB.
            Rig rig;
            SessionController &c = rig.make();
            rig.startListening(AudioSource::microphone);
            rig.clock.advance(4.5);
            QVERIFY(c.standby());
            run(rig, {{0.0, -70, -70}, {0.9, -80, -70}, {0.2, -75, -70}, {0.0, -77, -77}});
            // The open sheet brings the fast rule back.
            c.setShowDiagnostics(true);
            run(rig, {{0.1, -75, -75}});
        }
    }

    void handlersOutliveNothing()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        const SessionController::ChannelHandler handler = c.channelHandler(AudioChannel::mic);
        handler(buffer(-20, 1));
        rig.controller.reset();
        Rig::pump(); // the buffer's task finds no controller and drops it
        QCOMPARE(rig.transcribers.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestSessionRouting)
#include "tst_SessionRouting.moc"
