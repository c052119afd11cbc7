// The live transcriber over the real recogniser, on speech synthesised at test time.

#include "Platform/Speech/SpeechError.h"
#include "Speech/LiveTranscriber.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/SettingsText.h"
#include "Support/SpeechFixture.h"
#include "Support/TestEnvironment.h"

#include <QCoroTask>
#include <QtTest>

// Uses the real shared engine; initTestCase skips every case when the synthesis tools or the en-US
// model are missing.
class TestLiveTranscriberSpeech : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable())
            QSKIP("flite and sox are needed to make speech");
        if (!SpeechEngine::shared().installedLocales().contains(QStringLiteral("en-US")))
            QSKIP("no en-US recognition model installed");
    }

    // Expects one final per spoken sentence, in order, each after at least one partial and within
    // 0.1 s of its sentence, with overall word accuracy of at least 85 %.
    void meetingSentencesGiveOneAccurateFinalEach()
    {
        TestEnvironment environment;
        const auto fixture = SpeechFixture::make(SpeechFixture::meetingSentences());
        QVERIFY(fixture);

        // partialsBefore holds the partials counted since the previous final; onFinal resets the
        // counter.
        struct Final {
            QString text;
            double start;
            double end;
            int partialsBefore;
        };
        std::vector<Final> finals;
        int partials = 0;
        LiveTranscriber transcriber;
        transcriber.onVolatile = [&](const QString &) { ++partials; };
        transcriber.onFinal = [&](const QString &text, double start, double end) {
            finals.push_back({text, start, end, partials});
            partials = 0;
        };
        QCoro::waitFor(transcriber.start(settingsText(u"en-US")));
        // 1024-frame buffers at 16 kHz, as the capture path delivers them after conversion.
        for (std::size_t offset = 0; offset < fixture->samples.size(); offset += 1024) {
            // The last buffer takes whatever samples remain, possibly fewer than 1024.
            const int length = static_cast<int>(std::min<std::size_t>(1024, fixture->samples.size() - offset));
            transcriber.append(PcmBuffer::fromMonoFloat(fixture->samples.data() + offset, length, 16000));
        }
        QCoro::waitFor(transcriber.stop());

        QCOMPARE(finals.size(), fixture->sentences.size());
        double errors = 0;
        double words = 0;
        double previousEnd = 0;
        for (std::size_t i = 0; i < finals.size(); ++i) {
            const Final &got = finals[i];
            const auto &sentence = fixture->sentences[i];
            qInfo("%.2f-%.2f s (spoken %.2f-%.2f, %d partials): %s", got.start, got.end, sentence.start, sentence.end,
                  got.partialsBefore, qPrintable(got.text));
            QVERIFY2(got.partialsBefore > 0, "partial results come while the sentence is spoken");
            // Finals must not overlap: each starts at or after the previous one's end.
            QVERIFY(got.start >= previousEnd);
            QVERIFY(got.start < got.end);
            QVERIFY(got.end <= fixture->duration());
            // The result lies over its own sentence (flite pads each with a little silence).
            QVERIFY(got.start >= sentence.start - 0.1 && got.end <= sentence.end + 0.1);
            previousEnd = got.end;
            const double count = SpeechFixture::words(sentence.text).size();
            // Each sentence's error rate is weighted by its word count, so accuracy is total
            // errors over total words, not a mean of per-sentence rates.
            errors += SpeechFixture::wordErrorRate(sentence.text, got.text) * count;
            words += count;
        }
        const double accuracy = 1.0 - errors / words;
        qInfo("word accuracy %.1f %%", accuracy * 100);
        QVERIFY2(accuracy >= 0.85, qPrintable(QString::number(accuracy)));
        QCOMPARE(transcriber.formatDescription(), QStringLiteral("16000Hz/1ch"));
    }

    // With no Chinese model, start fails and the message names the locale and the missing
    // recognition model.
    void chineseLocaleFailsStartInChinese()
    {
        TestEnvironment environment;
        LiveTranscriber transcriber;
        const auto error = speechErrorOf(transcriber.start(settingsText(u"zh-CN")));
        QVERIFY(error);
        QCOMPARE(error->kind(), SpeechError::Kind::modelUnavailable);
        QVERIFY(error->message().contains(QStringLiteral("zh-CN")));
        QVERIFY(error->message().contains(QStringLiteral("语音识别模型")));
        QCoro::waitFor(transcriber.stop());
    }
};

QTEST_GUILESS_MAIN(TestLiveTranscriberSpeech)
#include "tst_LiveTranscriberSpeech.moc"
