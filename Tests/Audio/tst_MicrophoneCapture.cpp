/*
 * Tests MicrophoneCapture against a PulseAudio test server started for each test, and skips the
 * test when the server cannot run. onBuffer hands captured buffers to a BufferCollector. take
 * empties the collector, so a size of zero afterwards shows that nothing arrived after stop. The
 * cases cover having no sound server, speech played into the fake room with and without echo
 * cancellation, refusing the output's monitor as a microphone, non-finite samples turning into
 * silence, and the server going away mid-capture.
 */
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
#include <cmath>

class TestMicrophoneCapture : public QObject {
    Q_OBJECT

private slots:
    void withoutSoundServer()
    {
        TestEnvironment env;
        // Points PULSE_SERVER at a socket that does not exist under the test root, so connecting
        // fails. The saved value is put back at the end.
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + env.root() + QStringLiteral("/none")));
        // With no server, the device name falls back to a fixed text and start throws
        // CaptureError. stop is then called after the failed start.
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
        // An empty path means flite produced no speech file.
        QVERIFY2(!speech.isEmpty(), "flite made no speech file");
        QCOMPARE(defaultInputDeviceName(), PulseTestServer::microphoneDescription);

        MicrophoneCapture mic;
        BufferCollector buffers;
        mic.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        const LogWatch mark;
        mic.start(echoCancellation);
        // The echo-cancellation line is checked right after start returns, so it must already be
        // logged by then, and it appears only in the echo row.
        const QStringList echoLines = mark.messages().filter(QStringLiteral("回声消除"));
        QCOMPARE(echoLines, echoCancellation ? QStringList{QStringLiteral("麦克风回声消除已开启")} : QStringList{});
        // The fake microphone is mono at 48 kHz; echo cancellation takes it in the recogniser's
        // rate, in buffers as long as without it.
        const int rate = echoCancellation ? MicrophoneCapture::echoCancellationRate : 48000;
        QCOMPARE(mic.format(), AudioFormat::float32(rate, 1));
        // With echo cancellation, a buffer covers bufferMilliseconds at the lower rate. Without
        // it, each buffer holds the fixed framesPerBuffer.
        const int frames =
            echoCancellation ? rate * MicrophoneCapture::bufferMilliseconds / 1000 : MicrophoneCapture::framesPerBuffer;

        // Two buffers show that capture is running before playback starts.
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 2, 10000);
        QVERIFY(server.play(speech, PulseTestServer::roomSink));
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 30, 10000); // the sentence is over 2.5 s
        mic.stop();

        float loudest = -90.0f;
        for (const PcmBuffer &buffer : buffers.take()) {
            QCOMPARE(buffer.format(), mic.format());
            QCOMPARE(buffer.frameLength(), frames);
            loudest = std::max(loudest, bufferLevelDB(buffer));
        }
        qInfo("loudest buffer %.1f dBFS", loudest);
        // A peak above -40 dBFS shows the speech reached the microphone. The -90 starting value is
        // only the floor for the maximum.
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

    // A microphone whose driver delivers NaN and infinities (a float source passes them on as
    // they are): the buffers hold silence there, and the sound around it.
    void nonFiniteSamplesArriveAsSilence()
    {
        TestEnvironment env;
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        const auto pactl = [](const QStringList &arguments) {
            return QProcess::execute(QStringLiteral("pactl"), arguments) == 0;
        };
        // A float32 null sink at 16 kHz mono, plus a float source remapped from its monitor and
        // made the default, lets raw floats played into the sink reach the capture unchanged.
        QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=float_room"), QStringLiteral("format=float32le"),
                       QStringLiteral("rate=16000"), QStringLiteral("channels=1")}));
        QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                       QStringLiteral("source_name=float_mic"), QStringLiteral("master=float_room.monitor"),
                       QStringLiteral("format=float32le"), QStringLiteral("channels=1")}));
        QVERIFY(pactl({QStringLiteral("set-default-source"), QStringLiteral("float_mic")}));

        // One second of tone with a NaN or an infinity every 50 samples, as a raw float stream.
        QByteArray raw;
        for (int i = 0; i < 16000; ++i) {
            const float values[] = {std::nanf(""), INFINITY, -INFINITY};
            // Position 0 gets NaN, position 50 infinity, position 100 negative infinity, and the
            // pattern repeats. Every other sample is a 0.3-amplitude sine.
            const float sample = i % 50 == 0 ? values[(i / 50) % 3] : 0.3f * std::sin(float(i) / 5.0f);
            raw.append(reinterpret_cast<const char *>(&sample), sizeof sample);
        }
        const QString path = env.root() + QStringLiteral("/nan.raw");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(raw);
        file.close();

        MicrophoneCapture mic;
        BufferCollector buffers;
        mic.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        mic.start(false);
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 2, 10000);
        // pacat returns once the whole file has been played into the sink, and the 300 ms wait
        // lets the last buffers arrive.
        QCOMPARE(QProcess::execute(QStringLiteral("pacat"),
                                   {QStringLiteral("--device=float_room"), QStringLiteral("--format=float32le"),
                                    QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                                    QStringLiteral("--raw"), path}),
                 0);
        QTest::qWait(300);
        mic.stop();

        std::size_t nonFinite = 0;
        float loudest = -90.0f;
        for (const PcmBuffer &buffer : buffers.take()) {
            for (int i = 0; i < buffer.frameLength(); ++i)
                nonFinite += std::isfinite(buffer.floatChannelData(0)[i]) ? 0 : 1;
            loudest = std::max(loudest, bufferLevelDB(buffer));
        }
        // No delivered sample is NaN or infinite. The loudness check below shows the tone around
        // the bad samples still comes through, so the stream was not silenced as a whole.
        QCOMPARE(nonFinite, std::size_t(0));
        QVERIFY2(loudest > -40.0f, qPrintable(QString::number(loudest)));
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
        // Stopping the server mid-capture must log the interruption with the server's reason and
        // call onInterrupted exactly once.
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(mark.messages().contains(QStringLiteral("⚠️ 麦克风采集中断: Connection terminated")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(interruptions.load(), 1, 10000);
        const std::size_t delivered = buffers.size();
        QTest::qWait(200);
        // No buffers arrive after the interruption, and the later stop adds no second
        // interruption.
        QCOMPARE(buffers.size(), delivered);
        mic.stop();
        QCOMPARE(interruptions.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMicrophoneCapture)
#include "tst_MicrophoneCapture.moc"
