#include "App/DiagnosticsLog.h"
#include "Platform/DiarizationError.h"
#include "Speech/SpeakerDiarizer.h"
#include "Support/AudioFixtures.h"

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString loadingLine = QStringLiteral("说话人分离: 加载模型（首次需下载）…");
const QString readyLine = QStringLiteral("说话人分离: 模型就绪");

int countLines(const QString &text)
{
    int count = 0;
    for (const QString &line : DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity))
        count += line.endsWith(QLatin1String("] ") + text) ? 1 : 0;
    return count;
}

const QStringList sentences = {
    QStringLiteral("Good morning, I wanted to talk about the schedule for next week."),
    QStringLiteral("Sure, I have some time on Tuesday afternoon if that works for you."),
    QStringLiteral("Tuesday is fine, but I need to leave the office before five."),
    QStringLiteral("Then let us meet at two o'clock in the small conference room."),
    QStringLiteral("Should we invite the people from the design team as well?"),
    QStringLiteral("Yes, they know the most about the new product and its problems."),
    QStringLiteral("I will send everyone an invitation as soon as we finish here."),
    QStringLiteral("Please attach the latest version of the report to the message."),
    QStringLiteral("Of course, and I will add the numbers from the last quarter."),
    QStringLiteral("That would help a lot, the sales figures were quite surprising."),
    QStringLiteral("Do you think the customers noticed the change in the price?"),
    QStringLiteral("Some of them did, and a few wrote to us about it last month."),
    QStringLiteral("We should read those letters together before the meeting starts."),
    QStringLiteral("Agreed, I will print them out and bring them along on Tuesday."),
    QStringLiteral("Is there anything else we need to prepare for the discussion?"),
    QStringLiteral("I think that covers everything, thank you for your help today."),
};

// A conversation: each sentence in turn by the next voice, with a pause between turns.
struct Conversation {
    std::vector<float> samples;
    struct Turn {
        int speaker;
        double start;
        double end;
    };
    QList<Turn> truth;
};

Conversation converse(const QStringList &voices, int turns, QString *error)
{
    Conversation conversation;
    const std::vector<float> pause(AudioFixtures::sampleRate * 6 / 10, 0.0f);
    for (int i = 0; i < turns; ++i) {
        const int speaker = i % voices.size();
        const std::vector<float> speech = AudioFixtures::speak(voices[speaker], sentences[i % sentences.size()], error);
        if (speech.empty())
            return {};
        // The truth is the loud part of the sentence, by 10 ms frames.
        size_t first = speech.size();
        size_t last = 0;
        for (size_t f = 0; f + 160 <= speech.size(); f += 160) {
            double energy = 0.0;
            for (size_t k = f; k < f + 160; ++k)
                energy += static_cast<double>(speech[k]) * speech[k];
            if (10.0 * std::log10(energy / 160.0 + 1e-12) > -45.0) {
                first = std::min(first, f);
                last = f + 160;
            }
        }
        const double offset = static_cast<double>(conversation.samples.size()) / AudioFixtures::sampleRate;
        conversation.truth.append({speaker, offset + static_cast<double>(first) / AudioFixtures::sampleRate,
                                   offset + static_cast<double>(last) / AudioFixtures::sampleRate});
        conversation.samples.insert(conversation.samples.end(), speech.begin(), speech.end());
        conversation.samples.insert(conversation.samples.end(), pause.begin(), pause.end());
    }
    return conversation;
}

// Share of the true speech time given to the right speaker, under the best renaming.
double accuracy(const Conversation &conversation, const QList<SpeakerDiarizer::SpeakerSpan> &spans, int speakers)
{
    QStringList ids;
    for (const auto &span : spans) {
        if (!ids.contains(span.speaker))
            ids.append(span.speaker);
    }
    // overlap[id][speaker] in 10 ms steps
    std::vector<std::vector<double>> overlap(ids.size(), std::vector<double>(speakers, 0.0));
    double total = 0.0;
    for (const auto &turn : conversation.truth) {
        for (double t = turn.start; t < turn.end; t += 0.01) {
            total += 1.0;
            for (const auto &span : spans) {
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
    do {
        double matched = 0.0;
        for (int s = 0; s < speakers; ++s) {
            if (order[s] < ids.size())
                matched += overlap[order[s]][s];
        }
        best = std::max(best, matched);
    } while (std::next_permutation(order.begin(), order.end()));
    return total > 0.0 ? best / total : 0.0;
}

} // namespace

class TestSpeakerDiarizer : public QObject {
    Q_OBJECT

private slots:
    void loadsOnceThenReuses()
    {
        int loads = 0;
        SpeakerDiarizer diarizer([&loads] {
            ++loads;
            return DiarizationModels::load();
        });
        const int loading = countLines(loadingLine);
        const int ready = countLines(readyLine);
        QCOMPARE(diarizer.diarize(std::vector<float>(16000, 0.0f)).result(), QList<SpeakerDiarizer::SpeakerSpan>{});
        QCOMPARE(countLines(loadingLine), loading + 1);
        QCOMPARE(countLines(readyLine), ready + 1);
        diarizer.diarize({}).waitForFinished();
        QCOMPARE(loads, 1);
        QCOMPARE(countLines(loadingLine), loading + 1);
        QCOMPARE(countLines(readyLine), ready + 1);
    }

    void failedLoadIsRetried()
    {
        int loads = 0;
        SpeakerDiarizer diarizer([&loads]() -> std::shared_ptr<const DiarizationModels> {
            if (++loads == 1)
                throw DiarizationError(QStringLiteral("参数缺失"));
            return DiarizationModels::load();
        });
        const int loading = countLines(loadingLine);
        const int ready = countLines(readyLine);
        QVERIFY_THROWS_EXCEPTION(DiarizationError, diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished());
        QCOMPARE(countLines(loadingLine), loading + 1);
        QCOMPARE(countLines(readyLine), ready);
        diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished();
        QCOMPARE(loads, 2);
        QCOMPARE(countLines(loadingLine), loading + 2);
        QCOMPARE(countLines(readyLine), ready + 1);
    }

    void badSamplesFailTheCall()
    {
        SpeakerDiarizer diarizer;
        std::vector<float> samples(32000, 0.0f);
        samples[100] = std::nanf("");
        try {
            diarizer.diarize(samples).waitForFinished();
            QFAIL("expected a failure");
        } catch (const DiarizationError &error) {
            QVERIFY(!error.message().isEmpty());
        }
        // The engine stays loaded after a failed diarisation.
        const int loading = countLines(loadingLine);
        diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished();
        QCOMPARE(countLines(loadingLine), loading);
    }

    void speakersOfAConversation_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<int>("turns");
        QTest::newRow("one voice") << QStringList{QStringLiteral("rms")} << 8;
        QTest::newRow("two voices") << QStringList{QStringLiteral("slt"), QStringLiteral("rms")} << 12;
        QTest::newRow("three voices") << QStringList{QStringLiteral("slt"), QStringLiteral("rms"), QStringLiteral("awb")}
                                      << 15;
    }

    void speakersOfAConversation()
    {
        QFETCH(QStringList, voices);
        QFETCH(int, turns);
        QString error;
        const Conversation conversation = converse(voices, turns, &error);
        QVERIFY2(!conversation.samples.empty(), qPrintable(error));

        const QList<SpeakerDiarizer::SpeakerSpan> spans = SpeakerDiarizer::shared().diarize(conversation.samples).result();
        QSet<QString> speakers;
        for (const auto &span : spans) {
            speakers.insert(span.speaker);
            QVERIFY(span.start < span.end);
        }
        const double share = accuracy(conversation, spans, static_cast<int>(voices.size()));
        qInfo("%lld speakers in %lld spans; %.1f %% of speech time to the right speaker", qlonglong(speakers.size()),
              qlonglong(spans.size()), share * 100.0);
        QCOMPARE(speakers.size(), voices.size());
        QVERIFY(share >= 0.9);
    }

    // Times count from the first sample passed in, wherever the recording sits in the conversation.
    void timesCountFromTheFirstSample()
    {
        QString error;
        const std::vector<float> speech = AudioFixtures::speak(QStringLiteral("slt"), sentences[0], &error);
        QVERIFY2(!speech.empty(), qPrintable(error));
        std::vector<float> later(AudioFixtures::sampleRate * 3, 0.0f);
        later.insert(later.end(), speech.begin(), speech.end());
        const auto direct = SpeakerDiarizer::shared().diarize(speech).result();
        const auto shifted = SpeakerDiarizer::shared().diarize(later).result();
        QVERIFY(!direct.isEmpty());
        QCOMPARE(shifted.size(), direct.size());
        QVERIFY(std::abs(shifted.first().start - direct.first().start - 3.0) < 0.02);
    }
};

QTEST_GUILESS_MAIN(TestSpeakerDiarizer)
#include "tst_SpeakerDiarizer.moc"
