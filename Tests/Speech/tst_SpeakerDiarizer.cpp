/*
 * Tests SpeakerDiarizer's model loading and its results on real speech. The model is loaded once
 * on the first diarisation, a failed load is tried again on the next call, and bad input fails
 * only that call. Spans found in synthesized conversations of one to three voices are scored
 * against their true turns. Load and ready messages are checked through countLines, comparing
 * counts before and after a call, because earlier tests' lines stay in the shared log.
 */
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Voice/DiarizationError.h"
#include "Speech/SpeakerDiarizer.h"
#include "Support/AudioFixtures.h"
#include "Support/SpokenConversation.h"

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Logged when a load starts and when it succeeds.
const QString loadingLine = QStringLiteral("说话人分离: 加载模型…");
const QString readyLine = QStringLiteral("说话人分离: 模型就绪");

int countLines(const QString &text)
{
    int count = 0;
    // Scans the whole retained log; a line matches when its message after the "] " prefix is
    // exactly the text.
    for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity))
        count += line.endsWith(QLatin1String("] ") + text) ? 1 : 0;
    return count;
}

// Share of the true speech time given to the right speaker, under the best renaming.
double accuracy(const SpokenConversation &conversation, const QList<SpeakerDiarizer::SpeakerSpan> &spans, int speakers)
{
    // Found identifiers in order of first appearance, which gives each its row in overlap.
    QStringList ids;
    for (const auto &span : spans) {
        if (!ids.contains(span.speaker))
            ids.append(span.speaker);
    }
    // overlap[id][speaker] in 10 ms steps
    std::vector<std::vector<double>> overlap(ids.size(), std::vector<double>(speakers, 0.0));
    double total = 0.0;
    for (const auto &turn : conversation.truth) {
        // Time is recomputed from the step count on each pass rather than added up, so a turn of
        // 1.0 s gives 100 steps.
        for (int step = 0; turn.start + 0.01 * step < turn.end; ++step) {
            const double t = turn.start + 0.01 * step;
            // Every true speech step counts toward the total, even one no span covers, so gaps
            // lower the score.
            total += 1.0;
            for (const auto &span : spans) {
                // A step goes to the first span covering it; overlapping spans do not count twice.
                if (t >= span.start && t < span.end) {
                    overlap[ids.indexOf(span.speaker)][turn.speaker] += 1.0;
                    break;
                }
            }
        }
    }
    // Best one-to-one renaming, by trying every order of the found identifiers.
    std::vector<int> order(std::max<qsizetype>(ids.size(), speakers));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    double best = 0.0;
    // next_permutation from sorted order visits every arrangement once, factorial in size, which
    // stays small for up to three voices.
    do {
        double matched = 0.0;
        for (int s = 0; s < speakers; ++s) {
            if (order[s] < ids.size())
                matched += overlap[order[s]][s];
        }
        best = std::max(best, matched);
    } while (std::next_permutation(order.begin(), order.end()));
    // No true speech gives 0.
    return total > 0.0 ? best / total : 0.0;
}

} // namespace

class TestSpeakerDiarizer : public QObject {
    Q_OBJECT

private slots:
    void loadsOnceThenReuses()
    {
        int loads = 0;
        // The factory counts its calls so the test can see how often the model is loaded.
        SpeakerDiarizer diarizer([&loads] {
            ++loads;
            return DiarizationModels::load();
        });
        const int loading = countLines(loadingLine);
        const int ready = countLines(readyLine);
        // One second of silence yields no spans; result() waits for the diarisation.
        QCOMPARE(diarizer.diarize(std::vector<float>(16000, 0.0f)).result(), QList<SpeakerDiarizer::SpeakerSpan>{});
        QCOMPARE(countLines(loadingLine), loading + 1);
        QCOMPARE(countLines(readyLine), ready + 1);
        // A second call, even with no samples, neither reloads nor logs.
        diarizer.diarize({}).waitForFinished();
        QCOMPARE(loads, 1);
        QCOMPARE(countLines(loadingLine), loading + 1);
        QCOMPARE(countLines(readyLine), ready + 1);
    }

    void failedLoadIsRetried()
    {
        int loads = 0;
        SpeakerDiarizer diarizer([&loads]() -> std::shared_ptr<const DiarizationModels> {
            // Only the first load throws; the error reaches the caller through waitForFinished.
            if (++loads == 1)
                throw DiarizationError(QStringLiteral("参数缺失"));
            return DiarizationModels::load();
        });
        // NOLINTBEGIN(clang-analyzer-deadcode.DeadStores): read after the throw, which the analyzer does not follow
        const int loading = countLines(loadingLine);
        const int ready = countLines(readyLine);
        // NOLINTEND(clang-analyzer-deadcode.DeadStores)
        QVERIFY_THROWS_EXCEPTION(DiarizationError, diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished());
        QCOMPARE(countLines(loadingLine), loading + 1);
        // A failed load logs the start line but not the ready line.
        QCOMPARE(countLines(readyLine), ready);
        // The next call loads again and succeeds.
        diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished();
        QCOMPARE(loads, 2);
        QCOMPARE(countLines(loadingLine), loading + 2);
        QCOMPARE(countLines(readyLine), ready + 1);
    }

    void badSamplesFailTheCall()
    {
        SpeakerDiarizer diarizer;
        std::vector<float> samples(32000, 0.0f);
        // One NaN sample among 32,000 makes the call throw a DiarizationError.
        samples[100] = std::nanf("");
        try {
            diarizer.diarize(samples).waitForFinished();
            QFAIL("expected a failure");
        } catch (const DiarizationError &error) {
            QVERIFY(!error.message().isEmpty());
        }
        // The engine stays loaded after a failed diarisation.
        const int loading = countLines(loadingLine);
        // The model loaded before the bad input is reused, so no new loading line appears.
        diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished();
        QCOMPARE(countLines(loadingLine), loading);
    }

    void speakersOfAConversation_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<int>("turns");
        QTest::newRow("one voice") << QStringList{QStringLiteral("rms")} << 8;
        QTest::newRow("two voices") << QStringList{QStringLiteral("slt"), QStringLiteral("rms")} << 12;
        QTest::newRow("three voices") << QStringList{QStringLiteral("slt"), QStringLiteral("rms"),
                                                     QStringLiteral("awb")}
                                      << 15;
    }

    void speakersOfAConversation()
    {
        QFETCH(QStringList, voices);
        QFETCH(int, turns);
        QString error;
        const SpokenConversation conversation = SpokenConversation::make(voices, turns, &error);
        // make returns no samples on failure and sets error, which explains the failed check.
        QVERIFY2(!conversation.samples.empty(), qPrintable(error));

        const QList<SpeakerDiarizer::SpeakerSpan> spans =
            SpeakerDiarizer::shared().diarize(conversation.samples).result();
        QSet<QString> speakers;
        for (const auto &span : spans) {
            speakers.insert(span.speaker);
            QVERIFY(span.start < span.end);
        }
        const double share = accuracy(conversation, spans, static_cast<int>(voices.size()));
        qInfo("%lld speakers in %lld spans; %.1f %% of speech time to the right speaker", qlonglong(speakers.size()),
              qlonglong(spans.size()), share * 100.0);
        // Exactly as many speakers must be found as voices were used, and at least 90 % of speech
        // time must go to the right one.
        QCOMPARE(speakers.size(), voices.size());
        QVERIFY(share >= 0.9);
    }

    // Times count from the first sample passed in, wherever the recording sits in the conversation.
    void timesCountFromTheFirstSample()
    {
        QString error;
        const std::vector<float> speech =
            AudioFixtures::speak(QStringLiteral("slt"), SpokenConversation::sentences().at(0), &error);
        QVERIFY2(!speech.empty(), qPrintable(error));
        // Three seconds of silence ahead of the same speech.
        std::vector<float> later(AudioFixtures::sampleRate * 3, 0.0f);
        later.insert(later.end(), speech.begin(), speech.end());
        const auto direct = SpeakerDiarizer::shared().diarize(speech).result();
        const auto shifted = SpeakerDiarizer::shared().diarize(later).result();
        QVERIFY(!direct.isEmpty());
        QCOMPARE(shifted.size(), direct.size());
        // The first span moves by the 3 s of padding, within 20 ms.
        QVERIFY(std::abs(shifted.first().start - direct.first().start - 3.0) < 0.02);
    }
};

QTEST_GUILESS_MAIN(TestSpeakerDiarizer)
#include "tst_SpeakerDiarizer.moc"
