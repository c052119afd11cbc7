/*
 * Tests VoiceActivityDetector, first with a scripted StreamingVoiceDetector and then with the real
 * Silero weights. A Script is shared between the test and every ScriptedDetector made by
 * `scriptedLoader`. It holds one answer per chunk, records the `samplesProcessed` of each state
 * handed in, and counts loads. With it, the tests check how input is cut into 4096-sample chunks,
 * how stream state carries over and is reset, and what happens when a load or a chunk fails.
 * `countLines` compares ready and failure lines in the shared diagnostics log before and after
 * each step. The last tests use real weights: damaged copies must fail, flite speech must be told
 * from silence and noise, and probabilities on a fixed synthetic signal must match the recorded
 * values.
 */
#include "Audio/VoiceActivityDetector.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Voice/SileroVoiceDetector.h"
#include "Platform/Voice/VoiceDetectorError.h"
#include "Support/AudioFixtures.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <deque>
#include <memory>

namespace {

// A detector that answers from a script, one step per chunk, and records what it was given.
struct Script {
    // One scripted answer. Its defaults (probability 0, no speech in progress, no failure) are
    // also used once `steps` runs out.
    struct Step {
        float probability = 0.0f;
        bool speechInProgress = false;
        bool fails = false;
    };
    // Consumed front first, one step per processed chunk.
    std::deque<Step> steps;
    QList<qint64> statesSeen; // samplesProcessed of the state handed in with each chunk
    // Incremented by the loader on each call, so tests can count loads.
    int loads = 0;
};

class ScriptedDetector : public StreamingVoiceDetector {
public:
    explicit ScriptedDetector(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    // The default state, whose `samplesProcessed` the tests expect to start at 0.
    VadStreamState initialState() const override { return {}; }

    // The incoming state is recorded before the step is read, so a failing chunk still appears in
    // `statesSeen`. On success, the returned state is the input advanced by the chunk's size; for
    // example, a 4096-sample chunk from state 0 hands back 4096.
    VadChunkResult process(std::span<const float> chunk, const VadStreamState &state,
                           const VadSegmentationConfig &) override
    {
        m_script->statesSeen.append(state.samplesProcessed);
        Script::Step step;
        if (!m_script->steps.empty()) {
            step = m_script->steps.front();
            m_script->steps.pop_front();
        }
        if (step.fails)
            throw VoiceDetectorError(QStringLiteral("坏块"));
        VadChunkResult result;
        result.probability = step.probability;
        result.state = state;
        result.state.samplesProcessed += static_cast<qint64>(chunk.size());
        result.state.speechInProgress = step.speechInProgress;
        return result;
    }

private:
    std::shared_ptr<Script> m_script;
};

VoiceActivityDetector::Loader scriptedLoader(const std::shared_ptr<Script> &script)
{
    // Captures the shared Script, so it lives as long as the loader and every detector it makes.
    return [script]() -> std::unique_ptr<StreamingVoiceDetector> {
        ++script->loads;
        return std::make_unique<ScriptedDetector>(script);
    };
}

// Sends `count` zero samples and blocks for the answer. Nullopt means the detector gave no
// verdict.
std::optional<bool> ask(VoiceActivityDetector &detector, size_t count)
{
    return detector.containsSpeech(std::vector<float>(count, 0.0f)).result();
}

// Counts log lines whose message after the bracketed prefix is exactly `text`. Tests compare
// against a count taken earlier, because the log is shared by the whole run.
int countLines(const QString &text)
{
    int count = 0;
    for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity))
        count += line.endsWith(QLatin1String("] ") + text) ? 1 : 0;
    return count;
}

const QString readyLine = QStringLiteral("VAD 模型已就绪（神经网络人声检测）");
const QString failurePrefix = QStringLiteral("⚠️ VAD 模型加载失败，低功耗待命将退回音量判据: ");

// A voiced, syllable-like signal with a little noise, the same on every machine.
std::vector<float> fixedSignal(size_t count)
{
    std::vector<float> samples(count);
    // Fixed seed, so the noise is the same on every run.
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        // The pitch wanders between 110 and 150 Hz, once every 1/0.7 s.
        const double f0 = 130.0 + 20.0 * std::sin(2 * M_PI * 0.7 * t);
        double voiced = 0.0;
        for (int h = 1; h <= 20; ++h) {
            const double freq = f0 * h;
            // Twenty harmonics shaped by three Gaussian peaks at 700, 1200 and 2500 Hz, each also
            // scaled by 1/h.
            const double formants = std::exp(-std::pow((freq - 700.0) / 300.0, 2))
                                    + 0.6 * std::exp(-std::pow((freq - 1200.0) / 400.0, 2))
                                    + 0.3 * std::exp(-std::pow((freq - 2500.0) / 500.0, 2));
            voiced += formants * std::sin(2 * M_PI * freq * t) / h;
        }
        // A rectified 2 Hz sine: 0.25 s of sound, then 0.25 s of silence, repeating.
        const double envelope = std::max(0.0, std::sin(2 * M_PI * 2.0 * t));
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the linear congruential state, scaled to [0, 1) and centred, give
        // noise within ±0.01.
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
        samples[i] = static_cast<float>(0.3 * envelope * voiced + noise);
    }
    return samples;
}

} // namespace

class TestVoiceActivityDetector : public QObject {
    Q_OBJECT

private slots:
    // One environment for the whole run, created before the first test.
    void initTestCase() { m_environment = std::make_unique<TestEnvironment>(); }

    void noAnswerBeforePrepare()
    {
        auto script = std::make_shared<Script>();
        VoiceActivityDetector detector(scriptedLoader(script));
        // Before `prepare()`, the answer is nullopt, nothing is kept, and the detector is never
        // called.
        QCOMPARE(ask(detector, 5000), std::nullopt);
        QCOMPARE(detector.pendingCount().result(), 0);
        QVERIFY(script->statesSeen.isEmpty());
    }

    void preparesOnce()
    {
        auto script = std::make_shared<Script>();
        VoiceActivityDetector detector(scriptedLoader(script));
        const int before = countLines(readyLine);
        detector.prepare().waitForFinished();
        detector.prepare().waitForFinished();
        // The second `prepare()` neither reloads nor logs readiness again.
        QCOMPARE(script->loads, 1);
        QCOMPARE(countLines(readyLine), before + 1);
    }

    void failedLoadStaysFailed()
    {
        int loads = 0;
        // The loader always throws, and the failure is kept. A second prepare does not retry, and
        // asks then give nullopt and keep no samples.
        VoiceActivityDetector detector([&loads]() -> std::unique_ptr<StreamingVoiceDetector> {
            ++loads;
            throw VoiceDetectorError(QStringLiteral("模型坏了"));
        });
        const QString line = failurePrefix + QStringLiteral("模型坏了");
        const int before = countLines(line);
        detector.prepare().waitForFinished();
        detector.prepare().waitForFinished();
        QCOMPARE(loads, 1);
        QCOMPARE(countLines(line), before + 1);
        QCOMPARE(ask(detector, 8192), std::nullopt);
        QCOMPARE(detector.pendingCount().result(), 0);
    }

    void collectsWholeChunks()
    {
        auto script = std::make_shared<Script>();
        script->steps = {{0.9f}, {0.1f}, {0.1f}};
        VoiceActivityDetector detector(scriptedLoader(script));
        detector.prepare().waitForFinished();

        // 1000 samples is less than one 4096-sample chunk, so nothing runs. Once prepared, the
        // answer is false, not nullopt.
        QCOMPARE(ask(detector, 1000), false);
        QCOMPARE(detector.pendingCount().result(), 1000);
        QVERIFY(script->statesSeen.isEmpty());

        // 1000 + 3096 = 4096 completes exactly one chunk. It gets the 0.9 step, so the answer is
        // true and nothing is left.
        QCOMPARE(ask(detector, 3096), true);
        QCOMPARE(script->statesSeen.size(), 1);
        QCOMPARE(detector.pendingCount().result(), 0);

        // 10000 samples fill two chunks, handed states 4096 and 8192. Both get 0.1, and 10000 −
        // 8192 = 1808 samples wait.
        QCOMPARE(ask(detector, 10000), false);
        QCOMPARE(script->statesSeen, (QList<qint64>{0, 4096, 8192}));
        QCOMPARE(detector.pendingCount().result(), 1808);
    }

    void chunkVerdict_data()
    {
        QTest::addColumn<float>("probability");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("speech");
        // 0.5 is not speech but 0.51 is, so the cut lies above 0.5. A set in-progress flag counts
        // as speech even at probability 0.01.
        QTest::newRow("exactly 0.5") << 0.5f << false << false;
        QTest::newRow("0.51") << 0.51f << false << true;
        QTest::newRow("flag set, low probability") << 0.01f << true << true;
        QTest::newRow("quiet") << 0.0f << false << false;
    }

    void chunkVerdict()
    {
        QFETCH(float, probability);
        QFETCH(bool, inProgress);
        QFETCH(bool, speech);
        auto script = std::make_shared<Script>();
        script->steps = {{probability, inProgress}};
        VoiceActivityDetector detector(scriptedLoader(script));
        detector.prepare().waitForFinished();
        QCOMPARE(ask(detector, 4096), std::optional<bool>(speech));
    }

    void anySpeechChunkMakesTheCallTrue()
    {
        auto script = std::make_shared<Script>();
        script->steps = {{0.1f}, {0.9f}, {0.1f}};
        VoiceActivityDetector detector(scriptedLoader(script));
        detector.prepare().waitForFinished();
        // Only the middle chunk is speech, and that makes the whole call true.
        QCOMPARE(ask(detector, 3 * 4096), true);
    }

    void resetStartsAFreshStream()
    {
        auto script = std::make_shared<Script>();
        VoiceActivityDetector detector(scriptedLoader(script));
        detector.prepare().waitForFinished();
        // One chunk is processed and 500 samples are left. The reset drops them and restarts from
        // the initial state, so both chunks are handed state 0.
        ask(detector, 4096 + 500);
        detector.reset().waitForFinished();
        QCOMPARE(detector.pendingCount().result(), 0);
        QCOMPARE(ask(detector, 4096), false);
        QCOMPARE(script->statesSeen, (QList<qint64>{0, 0}));
    }

    void failingChunkLosesTheCall()
    {
        auto script = std::make_shared<Script>();
        // 3 × 4096 + 100 samples: chunk one succeeds (state 4096), chunk two is recorded and then
        // throws, so the call gives nullopt.
        script->steps = {{0.9f}, {0.0f, false, true}, {0.0f}};
        VoiceActivityDetector detector(scriptedLoader(script));
        detector.prepare().waitForFinished();
        QCOMPARE(ask(detector, 3 * 4096 + 100), std::nullopt);
        // The failed chunk is gone; the third and the rest wait, after the state of the first.
        QCOMPARE(detector.pendingCount().result(), 4096 + 100);
        // The waiting chunk runs with the first chunk's state, 4096, because the failed one did
        // not advance it. It gets step 0.0, so the answer is false and 100 samples remain.
        QCOMPARE(ask(detector, 0), false);
        QCOMPARE(script->statesSeen, (QList<qint64>{0, 4096, 4096}));
        QCOMPARE(detector.pendingCount().result(), 100);
    }

    void unusableWeightsFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("altered") << QStringLiteral("altered");
        QTest::newRow("truncated") << QStringLiteral("truncated");
    }

    void unusableWeightsFile()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("weights.onnx"));
        // "missing" writes no file. The other rows copy the real weights and either flip one bit
        // of the middle byte or keep only the first half.
        if (damage != QLatin1String("missing")) {
            QFile original(SileroVoiceDetector::defaultModelPath());
            QVERIFY2(original.open(QIODevice::ReadOnly), "weights missing: run scripts/setup");
            QByteArray bytes = original.readAll();
            if (damage == QLatin1String("altered"))
                bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
            else
                bytes.truncate(bytes.size() / 2);
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(bytes);
        }
        VoiceActivityDetector detector([path] { return SileroVoiceDetector::load(path); });
        // Counts lines holding the failure prefix, whatever the reason after it. Exactly one more
        // is expected.
        const int before = DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity).filter(failurePrefix).size();
        detector.prepare().waitForFinished();
        QCOMPARE(DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity).filter(failurePrefix).size(),
                 before + 1);
        // After a failed load, asks give no verdict.
        QCOMPARE(ask(detector, 4096), std::nullopt);
    }

    // Speech of several flite voices against silence and noise, one chunk per call.
    void tellsSpeechFromNoise()
    {
        // The default detector loads the real weights. Readiness is judged by one more ready line.
        VoiceActivityDetector detector;
        const int ready = countLines(readyLine);
        detector.prepare().waitForFinished();
        QVERIFY2(countLines(readyLine) == ready + 1, "weights missing: run scripts/setup");

        const QStringList sentences = {
            QStringLiteral("Good morning everyone, and welcome to the weekly planning meeting."),
            QStringLiteral("The results of the experiment were better than we expected."),
            QStringLiteral("Please remember to send me the slides before Friday afternoon."),
            QStringLiteral("Could you repeat the last question a little more slowly?"),
        };
        const QStringList voices = {QStringLiteral("slt"), QStringLiteral("rms"), QStringLiteral("awb"),
                                    QStringLiteral("kal16")};
        int speechChunks = 0;
        int voicedSpeechChunks = 0;
        for (const QString &voice : voices) {
            for (const QString &sentence : sentences) {
                QString error;
                const std::vector<float> speech = AudioFixtures::speak(voice, sentence, &error);
                QVERIFY2(!speech.empty(), qPrintable(error));
                detector.reset().waitForFinished();
                // Only whole 4096-sample chunks are sent; the tail is dropped. Each sentence
                // starts a fresh stream after the reset.
                for (size_t offset = 0; offset + 4096 <= speech.size(); offset += 4096) {
                    const std::vector<float> chunk(speech.begin() + offset, speech.begin() + offset + 4096);
                    const std::optional<bool> voiced = detector.containsSpeech(chunk).result();
                    QVERIFY(voiced.has_value());
                    // Every chunk is fed so that stream state carries over, but only mostly spoken
                    // chunks count towards the speech total.
                    if (isMostlySpoken(chunk)) {
                        ++speechChunks;
                        voicedSpeechChunks += *voiced ? 1 : 0;
                    }
                }
            }
        }

        int noiseChunks = 0;
        int voicedNoiseChunks = 0;
        const QList<std::pair<QString, double>> noises = {
            {QStringLiteral("whitenoise"), 0.02}, {QStringLiteral("whitenoise"), 0.3},
            {QStringLiteral("pinknoise"), 0.05},  {QStringLiteral("pinknoise"), 0.5},
            {QStringLiteral("brownnoise"), 0.3},
        };
        QList<std::vector<float>> streams;
        // Ten seconds of digital silence, 160000 samples, giving 39 whole chunks.
        streams.append(std::vector<float>(16000 * 10, 0.0f));
        for (const auto &[kind, volume] : noises) {
            QString error;
            // Five ten-second noise streams at the listed volumes. An empty stream means
            // generation failed.
            streams.append(AudioFixtures::noise(kind, 10.0, volume, &error));
            QVERIFY2(!streams.last().empty(), qPrintable(error));
        }
        for (const std::vector<float> &stream : streams) {
            detector.reset().waitForFinished();
            for (size_t offset = 0; offset + 4096 <= stream.size(); offset += 4096) {
                const std::optional<bool> voiced =
                    detector.containsSpeech(std::vector<float>(stream.begin() + offset, stream.begin() + offset + 4096))
                        .result();
                QVERIFY(voiced.has_value());
                ++noiseChunks;
                voicedNoiseChunks += *voiced ? 1 : 0;
            }
        }

        qInfo("speech chunks voiced: %d of %d; noise chunks voiced: %d of %d", voicedSpeechChunks, speechChunks,
              voicedNoiseChunks, noiseChunks);
        // At least 100 spoken chunks, at least 95% of them voiced, and at most 5% of silence and
        // noise chunks voiced.
        QVERIFY(speechChunks >= 100);
        QVERIFY(voicedSpeechChunks >= 0.95 * speechChunks);
        QVERIFY(voicedNoiseChunks <= 0.05 * noiseChunks);
    }

    // The network's probabilities on a fixed signal, recorded once, so that a change of the
    // forward pass shows.
    void probabilitiesStayAsRecorded()
    {
        // Calls the network directly, without VoiceActivityDetector, threading each returned state
        // into the next 512-sample frame: 16 frames, one probability each.
        std::unique_ptr<SileroVoiceDetector> silero = SileroVoiceDetector::loadDefault();
        const std::vector<float> signal = fixedSignal(16 * 512);
        const QList<float> recorded = {0.265073f, 0.474027f, 0.322757f, 0.102794f, 0.035904f, 0.013386f,
                                       0.018104f, 0.143960f, 0.123164f, 0.164243f, 0.074961f, 0.048708f,
                                       0.032422f, 0.020504f, 0.011869f, 0.041507f};
        VadStreamState state = silero->initialState();
        QList<float> probabilities;
        for (size_t offset = 0; offset < signal.size(); offset += 512) {
            const VadChunkResult result =
                silero->process(std::span<const float>(signal.data() + offset, 512), state, VadSegmentationConfig{});
            state = result.state;
            probabilities.append(result.probability);
        }
        // All probabilities are printed on a failure, so that new values can be recorded.
        QString printed;
        for (float p : probabilities)
            printed += QString::number(p, 'f', 6) + QStringLiteral(" ");
        QCOMPARE(probabilities.size(), recorded.size());
        for (int i = 0; i < recorded.size(); ++i)
            QVERIFY2(std::abs(probabilities[i] - recorded[i]) < 1e-4f, qPrintable(printed));
    }

private:
    // Most 32 ms frames of the chunk are clearly louder than flite's silence.
    static bool isMostlySpoken(const std::vector<float> &chunk)
    {
        // Called with 4096-sample chunks: eight 512-sample frames. At least six must be loud.
        int loud = 0;
        for (size_t frame = 0; frame < chunk.size(); frame += 512) {
            double energy = 0.0;
            for (size_t i = frame; i < frame + 512; ++i)
                energy += static_cast<double>(chunk[i]) * chunk[i];
            // Mean-square energy in dB; the 1e-12 keeps log10 off zero, flooring silence at −120
            // dB. A frame is loud above −40 dB.
            loud += 10.0 * std::log10(energy / 512.0 + 1e-12) > -40.0 ? 1 : 0;
        }
        return loud >= 6;
    }

    // Kept for the whole run.
    std::unique_ptr<TestEnvironment> m_environment;
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestVoiceActivityDetector)
#include "tst_VoiceActivityDetector.moc"
