/*
 * Tests LiveTranscriber against a fake speech engine. start() checks the model, reserves the
 * locale and logs each step; append() converts each buffer to the engine's format and feeds it;
 * stop() finishes the stream and still delivers the last results. LogWatch writes a numbered
 * marker into the shared diagnostics log and returns only the messages after it, so each test sees
 * its own lines. A ManualClock drives the download-progress reports and the time of the last
 * result.
 */
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Speech/SpeechAnalyzer.h"
#include "Platform/Speech/SpeechError.h"
#include "Speech/LiveTranscriber.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/SettingsText.h"

#include <QCoroTask>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// The log lines written since the test began, without their time stamps.
class LogWatch {
public:
    // The counter makes each marker distinct, so a marker left by an earlier test is never
    // matched.
    LogWatch() : m_marker(QStringLiteral("--- test %1").arg(++s_count)) { DiagnosticsLog::shared().log(m_marker); }

    QStringList lines() const
    {
        // Reads every retained line; if the marker has already fallen out of the log's capacity,
        // lines() returns nothing.
        const QStringList all = DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity);
        QStringList out;
        bool after = false;
        for (const QString &line : all) {
            // Keeps everything after the first "] ", dropping the time stamp in front of it.
            const QString message = line.section(QStringLiteral("] "), 1);
            if (after)
                out.append(message);
            else if (message == m_marker)
                after = true;
        }
        return out;
    }
    // Counts the watched lines that begin with prefix.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    static inline int s_count = 0;
    QString m_marker;
};

// Channel 0 gets a 440 Hz sine of amplitude 0.5 and every other channel the constant channel1, so
// a test can tell whether only channel 0 was taken.
PcmBuffer sine(const AudioFormat &format, int frames, float channel1 = 0.0f)
{
    PcmBuffer buffer(format, frames);
    for (int i = 0; i < frames; ++i) {
        buffer.floatChannelData(0)[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / format.sampleRate));
        for (int c = 1; c < format.channelCount; ++c)
            buffer.floatChannelData(c)[i] = channel1;
    }
    buffer.setFrameLength(frames);
    return buffer;
}

// A non-final result with zero times and no words.
SpeechResult partial(const QString &text)
{
    return SpeechResult{text, false, 0, 0, {}};
}

// A final result with the given times and no words.
SpeechResult final(const QString &text, double start, double end)
{
    return SpeechResult{text, true, start, end, {}};
}

} // namespace

class TestLiveTranscriber : public QObject {
    Q_OBJECT

private slots:
    // Before start() each buffer counts as dropped, none counts as appended, and nothing is
    // logged.
    void beforeStartEveryBufferIsDroppedSilently()
    {
        FakeSpeechEngine engine;
        LiveTranscriber transcriber(engine);
        LogWatch log;
        for (int i = 0; i < 3; ++i)
            transcriber.append(sine(AudioFormat::float32(16000, 1), 1600));
        QCOMPARE(transcriber.buffersDropped(), 3);
        QCOMPARE(transcriber.buffersAppended(), 0);
        QCOMPARE(transcriber.formatDescription(), QStringLiteral("未初始化"));
        QVERIFY(log.lines().isEmpty());
    }

    void startLogsInventoryAndFormat()
    {
        FakeSpeechEngine engine;
        // These installed locales appear in the first expected log line.
        engine.installed = {QStringLiteral("en-US"), QStringLiteral("fr-FR")};
        LiveTranscriber transcriber(engine);
        LogWatch log;
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        QCOMPARE(transcriber.formatDescription(), QStringLiteral("16000Hz/1ch"));
        const QStringList expected{
            QStringLiteral("识别模型已安装的语言: [\"en-US\", \"fr-FR\"]; 需要: en-US"),
            QStringLiteral("已预留识别语言 en-US"),
            QStringLiteral("本地识别模型已就绪, 无需下载"),
            QStringLiteral("识别器就绪 format=16000Hz/1ch"),
            QStringLiteral("SpeechAnalyzer 已启动"),
        };
        QCOMPARE(log.lines(), expected);
        QCoro::waitFor(transcriber.stop());
    }

    void noFormatDropsEveryBuffer()
    {
        FakeSpeechEngine engine;
        // Without an engine format, the description shows "无" and every buffer is dropped.
        engine.format.reset();
        LiveTranscriber transcriber(engine);
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        QCOMPARE(transcriber.formatDescription(), QStringLiteral("无"));
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        QCOMPARE(transcriber.buffersDropped(), 1);
        QCoro::waitFor(transcriber.stop());
    }

    // This default fake engine has no zh-CN model, so start fails with modelUnavailable before any
    // progress report.
    void missingModelFailsStartWithoutProgress()
    {
        FakeSpeechEngine engine;
        LiveTranscriber transcriber(engine);
        int progressCalls = 0;
        transcriber.onModelDownloadProgress = [&](double) { ++progressCalls; };
        const auto error = speechErrorOf(transcriber.start(settingsText(u"zh-CN")));
        QVERIFY(error && error->kind() == SpeechError::Kind::modelUnavailable);
        QCOMPARE(progressCalls, 0);
        QCoro::waitFor(transcriber.stop()); // the controller's teardown after a failed start
    }

    void downloadReportsProgressUntilFinished()
    {
        FakeSpeechEngine engine;
        // A pending request makes the fake report that the model must be downloaded; the test then
        // steers its fraction and completion by hand.
        engine.request = std::make_shared<FakeSpeechEngine::Request>();
        ManualClock clock;
        LiveTranscriber transcriber(engine, &clock);
        QList<double> progress;
        transcriber.onModelDownloadProgress = [&](double fraction) { progress.append(fraction); };
        LogWatch log;

        auto started = transcriber.start(settingsText(u"en-US"));
        QCOMPARE(progress, QList<double>{0.0}); // at once
        engine.request->fraction = 0.5;
        // Moving the manual clock 0.3 s produces the next report, carrying the new fraction.
        clock.advance(0.3);
        QCOMPARE(progress, (QList<double>{0.0, 0.5}));
        engine.request->complete({});
        QCoro::waitFor(started);
        clock.advance(0.3); // finished: no further report
        QCOMPARE(progress.size(), 2);
        QVERIFY(log.lines().contains(QStringLiteral("本地识别模型需要下载, 开始…")));
        QVERIFY(log.lines().contains(QStringLiteral("本地识别模型下载完成")));
        QCoro::waitFor(transcriber.stop());
    }

    // Non-16 kHz-mono buffers go through a converter that keeps only channel 0. One converter line
    // covers the three 48 kHz buffers and one the 44.1 kHz buffer, and the 16 kHz mono buffer is
    // passed through.
    void stereoInputIsConvertedFromChannel0()
    {
        FakeSpeechEngine engine;
        LiveTranscriber transcriber(engine);
        std::vector<PcmBuffer> sunk;
        transcriber.audioSink = [&](const PcmBuffer &buffer) { sunk.push_back(buffer); };
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        LogWatch log;

        for (int i = 0; i < 3; ++i)
            transcriber.append(sine(AudioFormat::float32(48000, 2), 4096, 0.9f));
        transcriber.append(sine(AudioFormat::float32(44100, 1), 4410));
        transcriber.append(sine(AudioFormat::float32(16000, 1), 1600)); // already right: passed through

        const QStringList converterLines = log.lines().filter(QStringLiteral("音频转换器: "));
        QCOMPARE(converterLines, (QStringList{QStringLiteral("音频转换器: 48000Hz/2ch → 16000Hz/1ch (取ch0)"),
                                              QStringLiteral("音频转换器: 44100Hz/1ch → 16000Hz/1ch")}));
        QCOMPARE(sunk.size(), std::size_t(5));
        // The first converted buffer's capacity and format are pinned exactly.
        QCOMPARE(sunk[0].frameCapacity(), 2389);
        QCOMPARE(sunk[0].format(), AudioFormat::float32(16000, 1));
        float peak = 0;
        for (int i = 0; i < sunk[1].frameLength(); ++i)
            peak = std::max(peak, std::abs(sunk[1].floatChannelData(0)[i]));
        QVERIFY2(peak > 0.4f && peak < 0.6f, qPrintable(QString::number(peak))); // channel 1's 0.9 stays out
        // The passed-through buffer keeps all 1600 frames.
        QCOMPARE(sunk[4].frameLength(), 1600);
        QCOMPARE(transcriber.buffersAppended(), 5);

        QCoro::waitFor(transcriber.stop());
        QCOMPARE(engine.script->framesFed.size(), std::size_t(5)); // the analyzer got what the sink got
        for (std::size_t i = 0; i < sunk.size(); ++i)
            QCOMPARE(engine.script->framesFed[i], sunk[i].frameLength());
    }

    // The feed logs are checked with and without an audio sink.
    void feedLogsAreRateLimited_data()
    {
        QTest::addColumn<bool>("withSink");
        QTest::newRow("with sink") << true;
        QTest::newRow("without sink") << false;
    }

    void feedLogsAreRateLimited()
    {
        QFETCH(bool, withSink);
        FakeSpeechEngine engine;
        LiveTranscriber transcriber(engine);
        if (withSink)
            transcriber.audioSink = [](const PcmBuffer &) {};
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        LogWatch log;
        // A constant 0.5 buffer gives a known level for the first feed line.
        PcmBuffer constant(AudioFormat::float32(16000, 1), 160);
        std::fill_n(constant.floatChannelData(0), 160, 0.5f);
        constant.setFrameLength(160);
        for (int i = 0; i < 60; ++i)
            transcriber.append(constant);

        // The first-buffer line appears once and says whether a sink is set.
        QCOMPARE(log.lines().filter(QStringLiteral("首缓冲")),
                 QStringList{QStringLiteral("首缓冲: audioSink=")
                             + (withSink ? QStringLiteral("有") : QStringLiteral("nil"))});
        QStringList counts;
        for (const QString &line : log.lines().filter(QStringLiteral("喂入#")))
            counts.append(line.section(QLatin1Char(' '), 0, 0));
        // Of 60 feeds, only numbers 1, 2, 3 and 50 are logged.
        QCOMPARE(counts, (QStringList{QStringLiteral("喂入#1"), QStringLiteral("喂入#2"), QStringLiteral("喂入#3"),
                                      QStringLiteral("喂入#50")}));
        // 0.5 is -6.02 dBFS, truncated toward zero.
        QVERIFY2(log.lines().contains(QStringLiteral("喂入#1 转换后电平 -6 dB")), qPrintable(log.lines().join('\n')));
        QCoro::waitFor(transcriber.stop());
    }

    void failedConversionsLogOnceInFifty()
    {
        FakeSpeechEngine engine;
        LiveTranscriber transcriber(engine);
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        LogWatch log;
        for (int i = 0; i < 51; ++i)
            transcriber.append(PcmBuffer(AudioFormat::float32(0, 1), 160)); // no converter can take it
        QCOMPARE(transcriber.buffersDropped(), 51);
        QCOMPARE(log.count(QStringLiteral("⚠️ 音频格式转换失败 inFmt=0.0Hz/1ch")), 2);
        QCOMPARE(log.count(QStringLiteral("音频转换器: 0Hz/1ch → 16000Hz/1ch")), 51); // retried each time
        QCoro::waitFor(transcriber.stop());
    }

    void resultsReachTheCallbacks()
    {
        FakeSpeechEngine engine;
        // An empty partial, a partial, then a final whose NaN and infinite times reach onFinal as
        // 0-0.
        engine.script->perBuffer.push_back({partial(QString()), partial(QStringLiteral("hello")),
                                            final(QStringLiteral("Hello there"), NAN, INFINITY)});
        // This final is produced only while stop() finishes the stream.
        engine.script->atFinish = {final(QStringLiteral("Goodbye"), 1.5, 2.25)};
        // The clock starts at 42, so lastResultDate can be told apart from the results' own times.
        ManualClock clock(42.0);
        LiveTranscriber transcriber(engine, &clock);
        QStringList events;
        transcriber.onVolatile = [&](const QString &text) { events.append(QStringLiteral("v:") + text); };
        transcriber.onFinal = [&](const QString &text, double start, double end) {
            events.append(QStringLiteral("f:%1 %2-%3").arg(text).arg(start).arg(end));
        };
        LogWatch log;
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        // No result has arrived before the first buffer.
        QVERIFY(!transcriber.lastResultDate());
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        QCoro::waitFor(transcriber.stop()); // results delivered while finalising still arrive

        QCOMPARE(events, (QStringList{QStringLiteral("v:"), QStringLiteral("v:hello"),
                                      QStringLiteral("f:Hello there 0-0"), QStringLiteral("f:Goodbye 1.5-2.25")}));
        // The result time comes from the clock, not from the results.
        QCOMPARE(transcriber.lastResultDate(), std::optional<double>(42.0));
        QVERIFY(engine.script->finished);
        QCOMPARE(log.lines().filter(QStringLiteral("识别结果流正常结束")).size(), 1);

        // Stopped: buffers are dropped without a log line; the stop line had the counts then.
        const int before = log.lines().size();
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        QCOMPARE(transcriber.buffersDropped(), 1);
        QCOMPARE(log.lines().size(), before);
        // The stop line gives the counts at stop time: two fed, none dropped.
        QVERIFY(log.lines().contains(QStringLiteral("识别器已停止 (共喂入 2 个缓冲, 丢弃 0)")));
    }

    void decodingFailureIsLoggedAndBuffersStillAccepted()
    {
        FakeSpeechEngine engine;
        // A failing decode is logged from the result stream, yet append keeps accepting buffers
        // and no normal end is logged.
        engine.script->failOnProcess = true;
        LiveTranscriber transcriber(engine);
        LogWatch log;
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        // QTRY_VERIFY waits, since the failure is reported from the result stream rather than
        // inside append().
        QTRY_VERIFY(log.lines().contains(QStringLiteral("❌ 识别结果流出错: 解码失败")));
        transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        QCOMPARE(transcriber.buffersAppended(), 2);
        QCoro::waitFor(transcriber.stop());
        QCOMPARE(log.count(QStringLiteral("识别结果流正常结束")), 0);
    }

    void destroyingWithoutStopReleasesTheRecogniser()
    {
        FakeSpeechEngine engine;
        // The weak pointer expires only once both the engine and the transcriber's worker have
        // released the script.
        std::weak_ptr<FakeSpeechEngine::Script> script = engine.script;
        {
            LiveTranscriber transcriber(engine);
            QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
            transcriber.append(sine(AudioFormat::float32(16000, 1), 160));
        }
        // Drops the engine's own reference, so only the worker could still hold the script.
        engine.script.reset();
        // The worker thread lets go of the decoder once its last queued buffer is done.
        QTRY_VERIFY(script.expired());
    }

    // A conversation that could not end before the quit leaves its transcriber neither stopped nor
    // destroyed: at exit its worker still stops, before the static objects it uses are destroyed.
    void workersStopAtExitWithoutTheirTranscriber()
    {
        FakeSpeechEngine engine;
        auto transcriber = std::make_unique<LiveTranscriber>(engine);
        QCoro::waitFor(transcriber->start(settingsText(u"en-US")));
        transcriber->append(sine(AudioFormat::float32(16000, 1), 160));
        // Stops every worker within a 5 s limit while this transcriber still exists.
        QVERIFY(SpeechAnalyzer::stopAllWorkers(5.0));
        QVERIFY(SpeechAnalyzer::stopAllWorkers(0.0)); // none is left running
        // The transcriber must still be destructible after its worker was stopped from outside.
        transcriber.reset();
    }
};

QTEST_GUILESS_MAIN(TestLiveTranscriber)
#include "tst_LiveTranscriber.moc"
