// A conversation over the real recogniser, gate and recorder, fed a synthesised speech file
// through the channel handler as the automation "feed" command does.

#include "App/ProductionSessionServices.h"
#include "App/SessionController.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Core/Settings.h"
#include "Support/TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

constexpr double kRate = 16000.0;
constexpr int kLeadFrames = 16000; // one second of silence before the speech

void feedSilence(const SessionController::ChannelHandler &handler, int frames)
{
    std::vector<float> zeros(4000, 0.0f);
    for (int done = 0; done < frames; done += 4000)
        handler(PcmBuffer::fromMonoFloat(zeros.data(), 4000, kRate));
}

} // namespace

class TestSessionConversation : public QObject {
    Q_OBJECT

private slots:
    void spokenFileBecomesTimedLines()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
            QSKIP("flite is not installed: run scripts/setup");
        TestEnvironment environment;
        const QString wav = environment.root() + QStringLiteral("/speech.wav");
        QCOMPARE(
            QProcess::execute(QStringLiteral("flite"),
                              {QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-t"),
                               QStringLiteral("Good morning everyone. Today we talk about the weather in the city."),
                               QStringLiteral("-o"), wav}),
            0);
        auto reader = AudioFileReader::open(wav);
        QVERIFY(reader);

        Settings settings(environment.settingsPath());
        SessionController controller(productionSessionServices(RealClock::shared(), settings));
        controller.setSource(AudioSource::microphone);
        controller.setCaptureDisabled(true);
        QCoro::waitFor(controller.start());
        QCOMPARE(controller.state(), SessionState::listening);
        QVERIFY(!controller.hasMicrophoneCapture());
        const SessionController::ChannelHandler handler = controller.channelHandler(AudioChannel::mic);
        QVERIFY(handler);

        feedSilence(handler, kLeadFrames);
        PcmBuffer chunk(reader->processingFormat(), 4096);
        qint64 speechFrames = 0;
        while (reader->read(chunk) && chunk.frameLength() > 0) {
            speechFrames += chunk.frameLength();
            handler(chunk);
        }
        feedSilence(handler, kLeadFrames);
        QTest::qWait(500); // let the routed buffers through the gate's executor
        QCoro::waitFor(controller.stop());

        const QList<Segment> lines = controller.store()->segments();
        QVERIFY2(!lines.isEmpty(), "no final line");
        const double total = (2.0 * kLeadFrames) / kRate + double(speechFrames) / reader->processingFormat().sampleRate;
        double previousEnd = 0.0;
        for (const Segment &line : lines) {
            qInfo() << line.time << line.end.value_or(-1) << line.english;
            QVERIFY(!line.english.isEmpty());
            QVERIFY(!line.origin); // one channel: no channel mark
            QVERIFY(line.end && *line.end > line.time);
            QVERIFY(line.time >= previousEnd - 0.05);
            QVERIFY(*line.end <= total + 0.1);
            previousEnd = *line.end;
        }
        // The speech starts after the second of silence on the channel's own clock.
        QVERIFY2(lines.first().time >= 0.8, qPrintable(QString::number(lines.first().time)));
        QCOMPARE(controller.state(), SessionState::idle);
        QCOMPARE(controller.statusMessage(), QStringLiteral("已结束 · %1 句存入历史").arg(lines.size()));
    }
};

QTEST_GUILESS_MAIN(TestSessionConversation)
#include "tst_SessionConversation.moc"
