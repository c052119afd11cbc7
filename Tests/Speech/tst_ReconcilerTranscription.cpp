/*
 * Tests ReconcilerTranscription, which transcribes whole audio offline in one locale and returns
 * either timed, scored words (tokens) or final lines (Segments). With the fake engine the tests
 * check the one-second chunking, which results and words are kept, and that a file-backed
 * recording is read in pieces. The replaced global operator new records the largest single
 * allocation while trackAllocations is set, to prove that last point. The remaining cases use the
 * real engine: a missing zh-CN model and word accuracy on synthesised English.
 */
#include "Platform/Audio/RawRecordingReader.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Speech/SpeechError.h"
#include "Speech/ReconcilerTranscription.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/SettingsText.h"
#include "Support/SpeechFixture.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The largest single allocation of the process while `trackAllocations` is set: a recording
// read whole would be one allocation of its size.
std::atomic<bool> trackAllocations{false};
// Only ever raised: the loop below keeps the maximum even when other threads allocate at the same
// time.
std::atomic<std::size_t> largestAllocation{0};

} // namespace

// Every plain form is replaced, so that what one form allocates another never frees (a
// sanitiser's own forms would be mixed with these otherwise).
void *operator new(std::size_t size)
{
    if (trackAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop ends once the stored value is
        // at least size or the swap succeeds.
        while (size > seen && !largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {}
    }
    // A zero-byte request asks malloc for one byte, so new(0) never throws on a null result from
    // malloc(0).
    if (void *memory = std::malloc(size == 0 ? 1 : size)) // NOLINT(cppcoreguidelines-no-malloc)
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // The array form goes through the plain form, so it is tracked too.
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        // The nothrow forms turn bad_alloc into a null return.
        return operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void *memory) noexcept
{
    // Pairs with the malloc above; every delete form below ends here.
    std::free(memory); // NOLINT(cppcoreguidelines-no-malloc)
}

void operator delete[](void *memory) noexcept
{
    operator delete(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    // The size is ignored: free needs only the pointer.
    operator delete(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    operator delete(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    operator delete(memory);
}

class TestReconcilerTranscription : public QObject {
    Q_OBJECT

private slots:
    // 40000 samples at 16 kHz go in as 16000, 16000 and 8000 frames before the stream is finished.
    // The log line shows "2s" for 2.5 s of audio, a time with one decimal and the word count.
    void feedsOneSecondChunksAndLogs()
    {
        FakeSpeechEngine engine;
        const std::vector<float> samples(40000, 0.0f);
        ReconcilerTranscription(engine).tokens(samples, settingsText(u"en-US"));
        QCOMPARE(engine.script->framesFed, (std::vector<int>{16000, 16000, 8000}));
        QVERIFY(engine.script->finished);
        const QString last = DiagnosticsLog::shared().recentLines(1).value(0);
        QVERIFY2(last.contains(
                     QRegularExpression(QStringLiteral("中英分析: en-US 离线识别 2s 音频用时 \\d+\\.\\ds, 0 个词$"))),
                 qPrintable(last));
        // The locale is reserved with the engine before transcribing.
        QVERIFY(engine.calls.contains(QStringLiteral("reserve en-US")));
    }

    void tokensComeFromTimedWordsOfFinalResults()
    {
        FakeSpeechEngine engine;
        SpeechResult first{QStringLiteral("hello there"), true, 0.5, 1.5, {}};
        first.words = {SpeechWord{QStringLiteral("hello"), std::pair(0.5, 0.9), 0.8},
                       SpeechWord{QStringLiteral("there"), std::pair(0.9, 1.5), std::nullopt}, // no confidence: 0
                       SpeechWord{QStringLiteral("untimed"), std::nullopt, 0.9}};              // no time: no token
        // A non-final result's words are ignored even when they are timed.
        SpeechResult volatileOne{
            QStringLiteral("ignored"), false, 0, 0, {SpeechWord{QStringLiteral("ignored"), std::pair(0.0, 1.0), 1.0}}};
        SpeechResult last{
            QStringLiteral("bye"), true, 2.0, 2.4, {SpeechWord{QStringLiteral("bye"), std::pair(2.0, 2.4), 0.6}}};
        engine.script->perBuffer.push_back({first, volatileOne});
        engine.script->atFinish = {last};

        const auto tokens =
            ReconcilerTranscription(engine).tokens(std::vector<float>(20000, 0.0f), settingsText(u"en-US"));
        const std::vector<ReconcilerToken> expected{{QStringLiteral("hello"), 0.5, 0.9, 0.8},
                                                    {QStringLiteral("there"), 0.9, 1.5, 0.0},
                                                    {QStringLiteral("bye"), 2.0, 2.4, 0.6}};
        QCOMPARE(tokens, expected);
    }

    // A recording whose conversation never reached the history is read back as lines.
    void linesComeFromFinalResultsWithText()
    {
        FakeSpeechEngine engine;
        // Text is trimmed, and a final whose text is only whitespace yields no line.
        SpeechResult first{QStringLiteral(" hello there "), true, 0.5, 1.5, {}};
        SpeechResult volatileOne{QStringLiteral("ignored"), false, 0, 0, {}};
        SpeechResult blank{QStringLiteral(" "), true, 1.6, 1.8, {}};
        SpeechResult last{QStringLiteral("bye"), true, 2.0, 2.4, {}};
        engine.script->perBuffer.push_back({first, volatileOne, blank});
        engine.script->atFinish = {last};

        const QList<Segment> lines =
            ReconcilerTranscription(engine).lines(std::vector<float>(20000, 0.0f), settingsText(u"en-US"));
        QStringList seen;
        for (const Segment &line : lines)
            seen << QStringLiteral("%1 %2-%3").arg(line.english).arg(line.time).arg(line.end.value_or(-1));
        QCOMPARE(seen, (QStringList{"hello there 0.5-1.5", "bye 2-2.4"}));
        // Lines come back without a translation and without an origin.
        QVERIFY(!lines.first().chinese && !lines.first().origin);
    }

    // A recovered recording of hours is read from its file a second at a time, never whole: the
    // chunks are those of the same samples in memory, and no allocation comes near its size.
    void recordingIsReadFromItsFileInPieces()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("vornalis-我-test.pcm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Seconds 0, 1 and 2 hold 0, 0.25 and 0.5, so the first sample of each chunk shows which
        // second was read.
        std::vector<float> start(40000);
        for (std::size_t i = 0; i < start.size(); ++i) {
            const std::size_t second = i / 16000;
            start[i] = float(second) * 0.25f;
        }
        QVERIFY(file.write(reinterpret_cast<const char *>(start.data()), qint64(start.size() * sizeof(float))) > 0);
        // Silence after that, 64 MB in all (sparse), and half a sample that is not read.
        const qint64 samples = qint64(16) * 1024 * 1024;
        QVERIFY(file.resize(samples * qint64(sizeof(float)) + 2));
        file.close();

        FakeSpeechEngine engine;
        SpeechResult heard{QStringLiteral("hello"), true, 0.5, 1.5, {}};
        engine.script->perBuffer.push_back({heard});
        const RawRecordingReader recording(file.fileName());
        // Reset just before tracking, so only allocations made while reading count.
        largestAllocation = 0;
        trackAllocations = true;
        const QList<Segment> lines = ReconcilerTranscription(engine).lines(recording, settingsText(u"en-US"));
        trackAllocations = false;

        QCOMPARE(lines.size(), 1);
        // The ceiling of samples over 16000: 16777216 samples give 1049 chunks, the last holding
        // 16777216 mod 16000 = 9216 frames.
        const auto chunks = std::size_t((samples + 15999) / 16000);
        QCOMPARE(engine.script->framesFed.size(), chunks);
        QCOMPARE(engine.script->framesFed.back(), int(samples % 16000));
        // The fourth chunk starts at sample 48000, past the written data, so it reads silence.
        QCOMPARE(std::vector<float>(engine.script->firstSampleFed.begin(), engine.script->firstSampleFed.begin() + 4),
                 (std::vector<float>{0.0f, 0.25f, 0.5f, 0.0f}));
        QVERIFY(engine.script->finished);
        // 1 MiB is far below the 64 MiB file, so no buffer of the whole recording was made.
        QVERIFY2(largestAllocation < std::size_t(1024 * 1024), qPrintable(QString::number(largestAllocation)));
    }

    void chineseHasNoModel()
    {
        TestEnvironment environment;
        try {
            // The default-constructed transcription is expected to throw modelUnavailable for
            // zh-CN.
            ReconcilerTranscription().tokens(std::vector<float>(32000, 0.0f), QStringLiteral("zh-CN"));
            QFAIL("no Chinese model should be found");
        } catch (const SpeechError &error) {
            QCOMPARE(error.kind(), SpeechError::Kind::modelUnavailable);
        }
    }

    void englishSpeechGivesTimedScoredWords()
    {
        TestEnvironment environment;
        if (!SpeechFixture::toolsAvailable()
            || !SpeechEngine::shared().installedLocales().contains(settingsText(u"en-US")))
            QSKIP("needs flite, sox and the en-US model");
        const QStringList sentences = SpeechFixture::meetingSentences().mid(0, 2);
        const auto fixture = SpeechFixture::make(sentences);
        QVERIFY(fixture);

        // The locale is given with an underscore, while the skip check above used en-US.
        const auto tokens = ReconcilerTranscription().tokens(fixture->samples, QStringLiteral("en_US"));
        QStringList text;
        double previousStart = 0;
        double confident = 0;
        for (const ReconcilerToken &token : tokens) {
            text.append(token.text);
            // Tokens ascend by start, have positive length and lie within the audio.
            QVERIFY(token.start >= previousStart && token.start < token.end && token.end <= fixture->duration());
            QVERIFY(token.confidence >= 0.0 && token.confidence <= 1.0);
            confident += token.confidence > 0.5 ? 1 : 0;
            previousStart = token.start;
        }
        const double wer = SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), text.join(QLatin1Char(' ')));
        QVERIFY2(wer <= 0.15, qPrintable(text.join(QLatin1Char(' '))));
        // At least half of the tokens must be scored above 0.5.
        QVERIFY(confident >= tokens.size() / 2.0);

        const QList<Segment> lines = ReconcilerTranscription().lines(fixture->samples, QStringLiteral("en_US"));
        QStringList said;
        double previousEnd = 0;
        for (const Segment &line : lines) {
            said << line.english;
            // Every line has an end and starts at or after the previous line's end.
            QVERIFY(line.end && line.time >= previousEnd && line.time < *line.end);
            previousEnd = *line.end;
        }
        QVERIFY2(SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), said.join(QLatin1Char(' '))) <= 0.15,
                 qPrintable(said.join(QLatin1Char('|'))));
    }
};

QTEST_GUILESS_MAIN(TestReconcilerTranscription)
#include "tst_ReconcilerTranscription.moc"
