/*
 * Tests SystemAudioCapture in two settings: a manual clock with a stub server query, and a live
 * PulseTestServer when one can be started. With the manual clock, the tests check the retries
 * while looking for the output's monitor, the immediate failure when the server cannot be asked,
 * and a stop with no start. With a live server, they check played speech, a server that goes away,
 * and handlers swapped while buffers flow. Each `start()` is driven by `runStart`, which records
 * completion and any CaptureError in a StartOutcome that the test polls. Buffers reach a
 * BufferCollector through `onBuffer`.
 */
#include "Audio/SystemAudioCapture.h"

#include "Audio/CaptureError.h"
#include "Platform/Audio/AudioConverter.h"
#include "Platform/Audio/AudioFileReader.h"
#include "Platform/Audio/BufferLevel.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Core/RealClock.h"
#include "Support/BufferCollector.h"
#include "Support/LogWatch.h"
#include "Support/PulseTestServer.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <atomic>

namespace {

// Result of one `start()` call. `done` is set whether or not start threw, and `error` is filled
// only when it threw a CaptureError.
struct StartOutcome {
    bool done = false;
    std::optional<CaptureError> error;
};

// Not awaited by the caller: the coroutine runs until its first suspension and returns, so callers
// must poll `outcome.done`. Both references must outlive the coroutine. Only CaptureError is
// caught.
QCoro::Task<> runStart(SystemAudioCapture &capture, StartOutcome &outcome)
{
    try {
        co_await capture.start();
    } catch (const CaptureError &error) {
        outcome.error = error;
    }
    outcome.done = true;
}

// The levels of the buffers after conversion to 16 kHz mono, as the recogniser gets them.
std::vector<float> convertedLevels(const std::vector<PcmBuffer> &buffers)
{
    std::vector<float> levels;
    // If no converter can be made, the list comes back empty.
    auto converter = AudioConverter::create(AudioFormat::float32(48000, 2), AudioFormat::float32(16000, 1));
    if (!converter)
        return levels;
    for (const PcmBuffer &buffer : buffers) {
        // Going from 48 kHz to 16 kHz leaves a third of the frames, plus 1024 frames of headroom.
        // For example, 4800 input frames get room for 1600 + 1024 = 2624.
        PcmBuffer output(converter->outputFormat(), buffer.frameLength() / 3 + 1024);
        // A buffer that fails to convert is skipped, so the list can be shorter than `buffers`.
        if (converter->convert(buffer, output))
            levels.push_back(bufferLevelDB(output));
    }
    return levels;
}

} // namespace

class TestSystemAudioCapture : public QObject {
    Q_OBJECT

private slots:
    void retriesUntilTheOutputHasAMonitor_data()
    {
        // The number of the query that first reports a monitor; from that query on, every answer
        // has one.
        QTest::addColumn<int>("foundOnQuery"); // 0: never
        QTest::addColumn<QStringList>("expectedLog");
        // The n-th of the four retry warnings.
        const auto warning = [](int n) { return QStringLiteral("⚠️ 系统声音: 未发现显示器, 重试 %1/4…").arg(n); };

        QTest::newRow("first query") << 1 << QStringList{};
        // Found on the third query: two warnings, one for each failed query, then the line naming
        // attempt 3.
        QTest::newRow("third query") << 3
                                     << QStringList{warning(1), warning(2),
                                                    QStringLiteral("系统声音: 第 3 次尝试拿到显示器")};
        // Never found: four warnings, one per wait, before the error.
        QTest::newRow("never") << 0 << QStringList{warning(1), warning(2), warning(3), warning(4)};
    }

    void retriesUntilTheOutputHasAMonitor()
    {
        QFETCH(int, foundOnQuery);
        QFETCH(QStringList, expectedLog);
        TestEnvironment env;
        // No sound server: a monitor that is found still cannot be recorded.
        const QByteArray saved = qgetenv("PULSE_SERVER");
        // Points the sound server at a socket path in the test root that nothing serves. A found
        // monitor still fails to record, so every row ends in an error.
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + env.root() + QStringLiteral("/none")));

        ManualClock clock;
        int queries = 0;
        // Counts every query and reports the monitor from the `foundOnQuery`-th call on.
        SystemAudioCapture capture(clock, [&] {
            ++queries;
            PulseServerInfo info;
            if (foundOnQuery != 0 && queries >= foundOnQuery)
                info.defaultSinkMonitor = QStringLiteral("vornalis_out.monitor");
            return QtFuture::makeReadyFuture(info);
        });
        // Taken just before start, so the compared messages are those of this run.
        const LogWatch mark;
        StartOutcome outcome;
        runStart(capture, outcome);
        // The manual clock moves each wait on; the last step (a stream that cannot start) runs
        // on a worker thread, so events are processed until it has answered.
        QDeadlineTimer deadline(10000);
        // Whenever the capture sleeps on the manual clock, the clock is advanced by one retry
        // delay to release it. Otherwise events are processed for 5 ms. The loop gives up after 10
        // s.
        while (!outcome.done && !deadline.hasExpired()) {
            if (clock.sleeperCount() > 0)
                clock.advance(SystemAudioCapture::retryDelay);
            else
                QTest::qWait(5);
        }
        // Restored before the checks, because a failing QVERIFY returns from the test at once and
        // would leave the variable changed.
        qputenv("PULSE_SERVER", saved);

        QVERIFY(outcome.done);
        QCOMPARE(mark.messages(), expectedLog);
        // Never found: four queries, one per attempt. Found on query n: exactly n queries, since
        // searching stops there.
        QCOMPARE(queries, foundOnQuery == 0 ? 4 : foundOnQuery);
        QVERIFY(outcome.error);
        QVERIFY(!capture.isRunning());
        if (foundOnQuery == 0) {
            // Each advance is one `retryDelay`, so 4 * 0.6 holds while that delay is 0.6 clock
            // units.
            QCOMPARE(clock.now(), 4 * 0.6); // the error comes after the fourth wait
            QCOMPARE(outcome.error->kind(), CaptureError::Kind::noOutputMonitor);
            QCOMPARE(outcome.error->code(), 1);
            QVERIFY(outcome.error->localizedDescription().endsWith(QStringLiteral("无法抓取电脑声音——请重试一次")));
        } else {
            // A monitor found on query n comes after n − 1 waits; for n = 3 that is 1.2. The error
            // then comes from the stream, not the search, so its code is not 1.
            QCOMPARE(clock.now(), (foundOnQuery - 1) * 0.6);
            QVERIFY(outcome.error->code() != 1);
        }
    }

    void serverThatCannotBeAskedFailsAtOnce()
    {
        ManualClock clock;
        // The query answers at once with an error. Start fails without waiting on the clock, so
        // `outcome.done` is already true when `runStart` returns.
        SystemAudioCapture capture(clock, [] {
            PulseServerInfo info;
            info.error = QStringLiteral("Connection refused");
            return QtFuture::makeReadyFuture(info);
        });
        const LogWatch mark;
        StartOutcome outcome;
        runStart(capture, outcome);
        QVERIFY(outcome.done);
        QVERIFY(outcome.error);
        QVERIFY(outcome.error->localizedDescription().contains(QStringLiteral("Connection refused")));
        // No retry warnings: a server that cannot be asked is not retried.
        QVERIFY(mark.messages().isEmpty());
    }

    void stopWithoutStartDoesNothing()
    {
        ManualClock clock;
        SystemAudioCapture capture(clock);
        // Stopping twice without a start must complete and leave the capture stopped.
        QCoro::waitFor(capture.stop());
        QCoro::waitFor(capture.stop());
        QVERIFY(!capture.isRunning());
    }

    void speechPlayedOnTheComputerIsCaptured()
    {
        TestEnvironment env;
        PulseTestServer server;
        // Skipped, with the server's reason, where no test server can be started.
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        const QString speech = PulseTestServer::speechFile(
            env.root(), QStringLiteral("Good morning everyone, the meeting starts in five minutes."));
        QVERIFY2(!speech.isEmpty(), "flite made no speech file");

        SystemAudioCapture capture(RealClock::shared());
        BufferCollector buffers;
        capture.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        QCoro::waitFor(capture.start());
        QVERIFY(capture.isRunning());

        // Nothing plays yet: the monitor is silent.
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 3, 10000);
        const std::vector<PcmBuffer> silence = buffers.take();

        QVERIFY(server.play(speech, PulseTestServer::outputSink));
        const auto reader = AudioFileReader::open(speech);
        QVERIFY(reader);
        const double seconds = static_cast<double>(reader->lengthFrames()) / reader->processingFormat().sampleRate;
        // The number of buffers the speech should fill, truncated: seconds × 48000 /
        // framesPerBuffer. For example, 3 s with 4800-frame buffers gives 30.
        const auto expectedBuffers = static_cast<std::size_t>(seconds * 48000 / SystemAudioCapture::framesPerBuffer);
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= expectedBuffers, 10000);
        QCoro::waitFor(capture.stop());
        const std::vector<PcmBuffer> played = buffers.take();

        // Every buffer, silent or played, must be 48 kHz stereo float with exactly
        // `framesPerBuffer` frames.
        for (const auto *group : {&silence, &played}) {
            for (const PcmBuffer &buffer : *group) {
                QCOMPARE(buffer.format(), AudioFormat::float32(48000, 2));
                QCOMPARE(buffer.frameLength(), SystemAudioCapture::framesPerBuffer);
            }
        }
        // After conversion, the silent buffers must read exactly −90 dB.
        for (float level : convertedLevels(silence))
            QCOMPARE(level, -90.0f);
        const std::vector<float> levels = convertedLevels(played);
        const float loudest = *std::max_element(levels.begin(), levels.end());
        qInfo("loudest converted buffer %.1f dBFS", loudest);
        // The played speech must reach above −40 dBFS in at least one converted buffer.
        QVERIFY2(loudest > -40.0f, qPrintable(QString::number(loudest)));
    }

    void serverGoingAwayEndsTheBuffers()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        SystemAudioCapture capture(RealClock::shared());
        BufferCollector buffers;
        capture.onBuffer.set([&](const PcmBuffer &buffer) { buffers.add(buffer); });
        // Counted atomically; the test reads it while the capture can call the handler.
        std::atomic<int> interruptions = 0;
        capture.onInterrupted.set([&](const QString &) { ++interruptions; });
        QCoro::waitFor(capture.start());
        QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 1, 10000);

        // Marked after buffers flow, so only messages from the stop onward are searched.
        const LogWatch mark;
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!mark.messages().filter(QStringLiteral("⚠️ 系统声音采集中断: ")).isEmpty(), 10000);
        // Exactly one interruption is reported for the server going away.
        QTRY_COMPARE_WITH_TIMEOUT(interruptions.load(), 1, 10000);
        const std::size_t delivered = buffers.size();
        QTest::qWait(300);
        // No buffer arrives in the 300 ms after the interruption.
        QCOMPARE(buffers.size(), delivered);
        QCoro::waitFor(capture.stop());
        QVERIFY(!capture.isRunning());
        // Stopping after an interruption does not report another one.
        QCOMPARE(interruptions.load(), 1);
    }

    void handlerChangesWhileBuffersFlow()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        SystemAudioCapture capture(RealClock::shared());
        std::atomic<int> first = 0;
        std::atomic<int> second = 0;
        capture.onBuffer.set([&](const PcmBuffer &) { ++first; });
        QCoro::waitFor(capture.start());
        QTRY_VERIFY_WITH_TIMEOUT(first > 0, 10000);

        // As the automation's feed does: cleared, set back, swapped, from this thread.
        for (int i = 0; i < 20; ++i) {
            // Each of the 20 rounds clears the handler, installs the second one, gives it 20 ms to
            // receive buffers, then puts the first one back.
            capture.onBuffer.set(nullptr);
            capture.onBuffer.set([&](const PcmBuffer &) { ++second; });
            QTest::qWait(20);
            capture.onBuffer.set([&](const PcmBuffer &) { ++first; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(second > 0, 10000);
        capture.onBuffer.set(nullptr);
        // Once cleared, no handler runs again.
        const int afterFirst = first;
        const int afterSecond = second;
        // Snapshots taken after `set(nullptr)` returns must stay unchanged for 300 ms.
        QTest::qWait(300);
        QCOMPARE(first.load(), afterFirst);
        QCOMPARE(second.load(), afterSecond);
        QCoro::waitFor(capture.stop());
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestSystemAudioCapture)
#include "tst_SystemAudioCapture.moc"
