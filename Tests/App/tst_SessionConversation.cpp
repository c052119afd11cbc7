// A conversation over the real recogniser, gate and recorder, fed a synthesised speech file
// through the channel handler as the automation "feed" command does.

#include "App/ProductionSessionServices.h"
#include "App/SessionController.h"
#include "App/SessionFakes.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Core/Settings.h"
#include "Support/TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Rate of the silence buffers, also used to turn the lead frames into seconds in the end bound.
constexpr double kRate = 16000.0;
constexpr int kLeadFrames = 16000; // one second of silence before the speech

// A synthesised sentence as 16 kHz buffers of 4000 frames; empty when flite fails.
std::vector<PcmBuffer> spoken(const QString &folder, const QString &name, const QString &text)
{
    // The WAV is written under the given folder, named after the given name.
    const QString wav = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
    // A nonzero exit yields an empty vector, which callers reject with QVERIFY.
    if (QProcess::execute(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("slt"),
                                                    QStringLiteral("-t"), text, QStringLiteral("-o"), wav})
        != 0)
        return {};
    auto reader = AudioFileReader::open(wav);
    std::vector<PcmBuffer> buffers;
    if (!reader)
        return buffers;
    PcmBuffer chunk(reader->processingFormat(), 4000);
    // Reading stops when read fails or returns no frames, so a short final chunk is still kept.
    while (reader->read(chunk) && chunk.frameLength() > 0)
        buffers.push_back(chunk);
    return buffers;
}

// Feeds whole 4000-frame buffers, rounding up: 16000 frames gives 4 buffers and 4001 would give 2.
void feedSilence(const std::function<void(const PcmBuffer &)> &handler, int frames)
{
    std::vector<float> zeros(4000, 0.0f);
    for (int done = 0; done < frames; done += 4000)
        handler(PcmBuffer::fromMonoFloat(zeros.data(), 4000, kRate));
}

} // namespace

class TestSessionConversation : public QObject {
    Q_OBJECT

private slots:
    // Uses real production services, but capture is disabled, so the speech enters only through
    // the mic channel handler.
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
        // The handler exists only after a start; an empty one would mean the mic chain was never
        // built.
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
        // Buffers pass the gate asynchronously, so the wait lets them arrive before stop.
        QTest::qWait(500); // let the routed buffers through the gate's executor
        QCoro::waitFor(controller.stop());

        const QList<Segment> lines = controller.store()->segments();
        QVERIFY2(!lines.isEmpty(), "no final line");
        // Two lead seconds, 2 × 16000 / 16000, plus the speech duration at the file's own rate;
        // line ends may exceed this by 0.1 s.
        const double total = (2.0 * kLeadFrames) / kRate + double(speechFrames) / reader->processingFormat().sampleRate;
        double previousEnd = 0.0;
        for (const Segment &line : lines) {
            qInfo() << line.time << line.end.value_or(-1) << line.english;
            QVERIFY(!line.english.isEmpty());
            QVERIFY(!line.origin); // one channel: no channel mark
            QVERIFY(line.end && *line.end > line.time);
            // Lines must come in time order, allowing an overlap of 0.05 s with the previous
            // line's end.
            QVERIFY(line.time >= previousEnd - 0.05);
            QVERIFY(*line.end <= total + 0.1);
            previousEnd = *line.end;
        }
        // The speech starts after the second of silence on the channel's own clock.
        QVERIFY2(lines.first().time >= 0.8, qPrintable(QString::number(lines.first().time)));
        QCOMPARE(controller.state(), SessionState::idle);
        QCOMPARE(controller.statusMessage(), QStringLiteral("已结束 · %1 句存入历史").arg(lines.size()));
    }

    // The sound server goes away in the middle of the talk and comes back: the sentence heard
    // before the loss is a line of its own, not merged with what is said after the reconnection.
    void sentenceAtTheLossEndsThere()
    {
        // Uses the real recogniser with a fake microphone, so the test can end the capture's
        // connection and watch the controller open a new one.
        if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
            QSKIP("flite is not installed: run scripts/setup");
        TestEnvironment environment;
        const std::vector<PcmBuffer> before =
            spoken(environment.root(), QStringLiteral("before"),
                   QStringLiteral("Let's review the budget for the next quarter before the meeting ends"));
        const std::vector<PcmBuffer> after = spoken(environment.root(), QStringLiteral("after"),
                                                    QStringLiteral("Thank you all for joining the call today"));
        QVERIFY(!before.empty() && !after.empty());

        Settings settings(environment.settingsPath());
        SessionServices services = productionSessionServices(RealClock::shared(), settings);
        // Fake permissions let the microphone start without asking anyone.
        services.makePermissions = [] { return std::make_unique<fakes::Permissions>(); };
        std::vector<std::shared_ptr<fakes::Capture>> captures;
        // Each call adds a new fake capture, so captures.size() counts how many microphones the
        // controller has opened.
        services.makeMicrophone = [&captures] {
            captures.push_back(std::make_shared<fakes::Capture>());
            return std::unique_ptr<CaptureSource>(std::make_unique<fakes::CaptureHandle>(captures.back()));
        };
        // The sound server query resolves immediately, so reconnecting does not wait on a real
        // server.
        services.querySoundServer = [] { return fakes::readyFuture(PulseServerInfo{}); };
        SessionController controller(services);
        controller.setSource(AudioSource::microphone);
        QCoro::waitFor(controller.start());
        QCOMPARE(controller.state(), SessionState::listening);
        QCOMPARE(captures.size(), size_t(1));

        // Audio always goes to the newest capture, so after the reconnection it reaches the second
        // one.
        const auto handler = [&captures](const PcmBuffer &buffer) { captures.back()->onBuffer(buffer); };
        feedSilence(handler, kLeadFrames);
        for (const PcmBuffer &buffer : before)
            handler(buffer);
        QTest::qWait(300);
        // Ending the first capture's connection makes the controller open another one; the QTRY
        // waits up to 10 s for it.
        captures.back()->onInterrupted(QStringLiteral("Connection terminated"));
        QTRY_VERIFY_WITH_TIMEOUT(controller.hasMicrophoneCapture() && captures.size() == 2, 10000);
        // Speech again right away, as when the server comes back in the middle of a talk.
        for (const PcmBuffer &buffer : after)
            handler(buffer);
        feedSilence(handler, kLeadFrames);
        QTest::qWait(500);
        QCoro::waitFor(controller.stop());

        const QList<Segment> lines = controller.store()->segments();
        QStringList texts;
        for (const Segment &line : lines)
            texts << line.english;
        // At least two lines, with neither sentence's words crossing into the other's line, shows
        // the loss ended the first sentence.
        QVERIFY2(lines.size() >= 2, qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY2(!texts.first().contains(QStringLiteral("thank"), Qt::CaseInsensitive),
                 qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY2(!texts.last().contains(QStringLiteral("budget"), Qt::CaseInsensitive),
                 qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

QTEST_GUILESS_MAIN(TestSessionConversation)
#include "tst_SessionConversation.moc"
