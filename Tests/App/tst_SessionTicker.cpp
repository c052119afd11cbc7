#include "App/SessionFakes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

class TestSessionTicker : public QObject {
    Q_OBJECT

private slots:
    void silenceHintFollowsTheBuffers_data()
    {
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<QString>("hint");
        const QString mic = QStringLiteral("麦克风没有信号——检查系统的声音设置中的输入设备选择");
        QTest::newRow("system") << AudioSource::system
                                << QStringLiteral("没有收到音频——检查系统的声音设置中的输出设备，或重启 App");
        QTest::newRow("microphone") << AudioSource::microphone << mic;
        QTest::newRow("both") << AudioSource::both << mic;
    }

    void silenceHintFollowsTheBuffers()
    {
        QFETCH(AudioSource, source);
        QFETCH(QString, hint);
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(source);
        const AudioChannel channel = source == AudioSource::system ? AudioChannel::system : AudioChannel::mic;
        rig.clock.advance(3.0);
        QVERIFY(!c.silentHint());
        rig.clock.advance(0.5);
        QCOMPARE(c.silentHint(), std::optional<QString>(hint));

        // Published only when it changes.
        QSignalSpy spy(&c, &SessionController::silentHintChanged);
        rig.clock.advance(2.0);
        QCOMPARE(spy.count(), 0);
        rig.feed(channel, -70);
        QVERIFY(c.silentHint());
        rig.clock.advance(0.5);
        QVERIFY(!c.silentHint());

        // Quiet buffers that keep arriving never raise it, in standby or not.
        for (int i = 0; i < 20; ++i) {
            rig.feed(channel, -70);
            rig.clock.advance(1.0);
        }
        QVERIFY(c.standby());
        QVERIFY(!c.silentHint());
    }

    // Audio the recogniser still has to hear counts as arriving: a file fed faster than it is
    // recognised keeps lines coming long after its last buffer, and the microphone is not silent.
    void audioStillHeardKeepsTheHintAway()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(0)->unheard = true;
        rig.clock.advance(6.0);
        QVERIFY(!c.silentHint());
        rig.transcribers.at(0)->unheard = false;
        rig.clock.advance(3.0);
        QVERIFY(!c.silentHint());
        rig.clock.advance(0.5);
        QVERIFY(c.silentHint());
        auto stop = c.stop();
        Rig::pump();

        // Without capture only fed files are heard: nothing to check once one has been heard.
        c.setCaptureDisabled(true);
        rig.startListening(AudioSource::microphone);
        rig.clock.advance(6.0);
        QVERIFY(!c.silentHint());
    }

    void pauseClearsTheHintAndStopsTheTime()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.clock.advance(6.0);
        QVERIFY(c.silentHint());
        QCOMPARE(c.elapsed(), 6.0);
        c.pause();
        QVERIFY(!c.silentHint());
        rig.clock.advance(10.0);
        QVERIFY(!c.silentHint());
        QCOMPARE(c.elapsed(), 6.0);
        c.resume();
        rig.clock.advance(1.0);
        QCOMPARE(c.elapsed(), 7.0);
        QVERIFY(!c.silentHint()); // resuming restarted the buffer clock

        // The ticker ends with the conversation.
        auto stop = c.stop();
        const double final = c.elapsed();
        rig.clock.advance(10.0);
        QCOMPARE(c.elapsed(), final);
        QCOMPARE(rig.clock.sleeperCount(), 0);
    }

    void elapsedIsRepublishedOncePerSecond()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        QSignalSpy spy(&c, &SessionController::elapsedChanged);
        rig.clock.advance(3.0);
        QCOMPARE(spy.count(), 3);
    }

    void recognitionActivityLastsThreeSeconds()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        Transcriber *t = rig.transcribers.at(0);
        // Before any result the tick leaves the flag alone.
        t->onVolatile(QStringLiteral("hel"));
        QVERIFY(c.recognitionActive());
        rig.clock.advance(5.0);
        QVERIFY(c.recognitionActive());

        t->lastResult = rig.clock.now() - 0.4;
        rig.clock.advance(2.5); // 2.9 s since the result
        QVERIFY(c.recognitionActive());
        rig.clock.advance(0.5);
        QVERIFY(!c.recognitionActive());
        t->lastResult = rig.clock.now() - 2.0;
        rig.clock.advance(0.5);
        QVERIFY(c.recognitionActive());
        rig.clock.advance(0.5); // exactly 3 s
        QVERIFY(!c.recognitionActive());
    }
};

QTEST_GUILESS_MAIN(TestSessionTicker)
#include "tst_SessionTicker.moc"
