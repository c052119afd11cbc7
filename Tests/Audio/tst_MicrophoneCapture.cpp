#include "Audio/MicrophoneCapture.h"

#include "Audio/CaptureError.h"
#include "Audio/DefaultInputDevice.h"
#include "Platform/Audio/BufferLevel.h"
#include "Support/BufferCollector.h"
#include "Support/LogWatch.h"
#include "Support/PulseTestServer.h"
#include "Support/TestEnvironment.h"

#include <QProcess>
#include <QtTest>

#include <atomic>

class TestMicrophoneCapture : public QObject {
    Q_OBJECT

private slots:
    void withoutSoundServer()
    {
        TestEnvironment env;
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + env.root() + QStringLiteral("/none")));
        QCOMPARE(defaultInputDeviceName(), QStringLiteral("未知设备"));
        MicrophoneCapture mic;
        QVERIFY_THROWS_EXCEPTION(CaptureError, mic.start(false));
        mic.stop();
        qputenv("PULSE_SERVER", saved);
    }

    void speechIntoTheMicrophone_data()
    {
        QTest::addColumn<bool>("echoCancellation");
        QTest::newRow("plain") << false;
        QTest::newRow("echo cancellation") << true;
    }

    void speechIntoTheMicrophone()
    {
        QFETCH(bool, echoCancellation);
        TestEnvironment env;
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        const QString speech =
            PulseTestServer::speechFile(env.root(), QStringLiteral("Could you repeat the last question, please?"));
        QVERIFY2(!speech.isEmpty(), "flite made no speech file");
        QCOMPARE(defaultInputDeviceName(), PulseTestServer::microphoneDescription);

        MicrophoneCapture mic;
        BufferCollector buffers;
        mic.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        const LogWatch mark;
        mic.start(echoCancellation);
        const QStringList echoLines = mark.messages().filter(QStringLiteral("回声消除"));
        QCOMPARE(echoLines, echoCancellation ? QStringList{QStringLiteral("麦克风回声消除已开启")} : QStringList{});
        // The fake microphone is mono at 48 kHz; echo cancellation keeps that rate.
        QCOMPARE(mic.format(), AudioFormat::float32(48000, 1));

        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 2, 10000);
        QVERIFY(server.play(speech, PulseTestServer::roomSink));
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 30, 10000); // the sentence is over 2.5 s
        mic.stop();

        float loudest = -90.0f;
        for (const PcmBuffer &buffer : buffers.take()) {
            QCOMPARE(buffer.format(), mic.format());
            QCOMPARE(buffer.frameLength(), MicrophoneCapture::framesPerBuffer);
            loudest = std::max(loudest, bufferLevelDB(buffer));
        }
        qInfo("loudest buffer %.1f dBFS", loudest);
        QVERIFY2(loudest > -40.0f, qPrintable(QString::number(loudest)));
        QTest::qWait(200);
        QCOMPARE(buffers.size(), std::size_t(0)); // nothing after stop
    }

    void aMonitorIsNeverTheMicrophone()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        // What the server picks when no microphone exists: the output's monitor.
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                             PulseTestServer::outputSink + QStringLiteral(".monitor")}),
                 0);
        for (const bool echoCancellation : {false, true}) {
            MicrophoneCapture mic;
            try {
                mic.start(echoCancellation);
                QFAIL("the output's monitor was recorded as the microphone");
            } catch (const CaptureError &error) {
                QCOMPARE(error.kind(), CaptureError::Kind::noDevice);
                QCOMPARE(error.localizedDescription(), QStringLiteral("找不到麦克风"));
            }
            mic.stop();
        }
    }

    void serverGoingAway()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        MicrophoneCapture mic;
        BufferCollector buffers;
        mic.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        std::atomic<int> interruptions = 0;
        mic.onInterrupted.set([&](const QString &) { ++interruptions; });
        mic.start(true);
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 1, 10000);
        const LogWatch mark;
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(mark.messages().contains(QStringLiteral("⚠️ 麦克风采集中断: Connection terminated")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(interruptions.load(), 1, 10000);
        const std::size_t delivered = buffers.size();
        QTest::qWait(200);
        QCOMPARE(buffers.size(), delivered);
        mic.stop();
        QCOMPARE(interruptions.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMicrophoneCapture)
#include "tst_MicrophoneCapture.moc"
