#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Speech/SpeechError.h"
#include "Speech/ReconcilerTranscription.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/SettingsText.h"
#include "Support/SpeechFixture.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

class TestReconcilerTranscription : public QObject {
    Q_OBJECT

private slots:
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
        QVERIFY(engine.calls.contains(QStringLiteral("reserve en-US")));
    }

    void tokensComeFromTimedWordsOfFinalResults()
    {
        FakeSpeechEngine engine;
        SpeechResult first{QStringLiteral("hello there"), true, 0.5, 1.5, {}};
        first.words = {SpeechWord{QStringLiteral("hello"), std::pair(0.5, 0.9), 0.8},
                       SpeechWord{QStringLiteral("there"), std::pair(0.9, 1.5), std::nullopt}, // no confidence: 0
                       SpeechWord{QStringLiteral("untimed"), std::nullopt, 0.9}};              // no time: no token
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
        QVERIFY(!lines.first().chinese && !lines.first().origin);
    }

    void chineseHasNoModel()
    {
        TestEnvironment environment;
        try {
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

        const auto tokens = ReconcilerTranscription().tokens(fixture->samples, QStringLiteral("en_US"));
        QStringList text;
        double previousStart = 0;
        double confident = 0;
        for (const ReconcilerToken &token : tokens) {
            text.append(token.text);
            QVERIFY(token.start >= previousStart && token.start < token.end && token.end <= fixture->duration());
            QVERIFY(token.confidence >= 0.0 && token.confidence <= 1.0);
            confident += token.confidence > 0.5 ? 1 : 0;
            previousStart = token.start;
        }
        const double wer = SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), text.join(QLatin1Char(' ')));
        QVERIFY2(wer <= 0.15, qPrintable(text.join(QLatin1Char(' '))));
        QVERIFY(confident >= tokens.size() / 2.0);

        const QList<Segment> lines = ReconcilerTranscription().lines(fixture->samples, QStringLiteral("en_US"));
        QStringList said;
        double previousEnd = 0;
        for (const Segment &line : lines) {
            said << line.english;
            QVERIFY(line.end && line.time >= previousEnd && line.time < *line.end);
            previousEnd = *line.end;
        }
        QVERIFY2(SpeechFixture::wordErrorRate(sentences.join(QLatin1Char(' ')), said.join(QLatin1Char(' '))) <= 0.15,
                 qPrintable(said.join(QLatin1Char('|'))));
    }
};

QTEST_GUILESS_MAIN(TestReconcilerTranscription)
#include "tst_ReconcilerTranscription.moc"
