/*
 * Checks where the en-US decoder ends a line. The sentences are synthesised with flite through
 * AudioFixtures, trimmed to their sound and joined with silences of a given length. The samples
 * are fed to a decoder in chunks of 1024, and the final results plus whatever finish returns are
 * counted. A 0.4 s pause inside a sentence must give one line, and a 0.8 s pause between sentences
 * must give two. The test skips when flite, sox or the en-US model is missing.
 */
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Support/AudioFixtures.h"
#include "Support/SpeechFixture.h"

#include <QtTest>

namespace {

// The pieces spoken in turn, each trimmed to its sound, with `pause` seconds of silence between
// them, a second of silence before and after; empty when flite or sox failed.
std::vector<float> spoken(const QStringList &pieces, double pause)
{
    // One second of silence at 16 kHz is 16000 samples.
    const std::vector<float> second(16000, 0.0f);
    std::vector<float> samples = second;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            samples.insert(samples.end(), static_cast<std::size_t>(pause * 16000), 0.0f);
        const std::vector<float> sound =
            AudioFixtures::trimmedToSound(AudioFixtures::speak(QStringLiteral("slt"), pieces[i]));
        // One failed synthesis empties the whole result, and the test then fails on the empty
        // check.
        if (sound.empty())
            return {};
        samples.insert(samples.end(), sound.begin(), sound.end());
    }
    samples.insert(samples.end(), second.begin(), second.end());
    return samples;
}

} // namespace

// Where the recogniser ends a line: after a sentence, not at a pause inside one.
class TestPocketsphinxUtterances : public QObject {
    Q_OBJECT

private slots:
    void linesEndBetweenSentences_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<double>("pause");
        QTest::addColumn<int>("lines");
        QTest::newRow("commas, 0.4 s") << QStringList{QStringLiteral("If the numbers look right,"),
                                                      QStringLiteral("we can send the report to the team,"),
                                                      QStringLiteral("before Friday.")}
                                       << 0.4 << 1;
        QTest::newRow("mid-sentence hesitation, 0.4 s")
            << QStringList{QStringLiteral("The launch is still planned for"), QStringLiteral("the first week of June.")}
            << 0.4 << 1;
        QTest::newRow("two sentences, 0.8 s")
            << QStringList{QStringLiteral("Let's take a short break."), QStringLiteral("We meet again at ten thirty.")}
            << 0.8 << 2;
    }

    void linesEndBetweenSentences()
    {
        QFETCH(QStringList, pieces);
        QFETCH(double, pause);
        QFETCH(int, lines);
        if (!SpeechFixture::toolsAvailable()
            || !SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US")))
            QSKIP("needs flite, sox and the en-US model");
        const std::vector<float> samples = spoken(pieces, pause);
        QVERIFY(!samples.empty());

        PocketsphinxEngine engine;
        const auto decoder = engine.createDecoder(QStringLiteral("en-US"), true, QString());
        QStringList finals;
        // The last chunk can be short. For 40000 samples there are 39 full chunks (39936 samples)
        // and then a chunk of 64.
        for (std::size_t offset = 0; offset < samples.size(); offset += 1024) {
            const int length = static_cast<int>(std::min<std::size_t>(1024, samples.size() - offset));
            for (const SpeechResult &result :
                 decoder->process(PcmBuffer::fromMonoFloat(samples.data() + offset, length, 16000))) {
                if (result.isFinal)
                    finals.append(result.text);
            }
        }
        // finish flushes the last utterance. Its results are counted whether or not they are
        // marked final.
        for (const SpeechResult &result : decoder->finish())
            finals.append(result.text);
        // On failure the message lists the lines, separated by " | ", to show where the splits
        // fell.
        QVERIFY2(finals.size() == lines, qPrintable(finals.join(QStringLiteral(" | "))));
    }
};

QTEST_GUILESS_MAIN(TestPocketsphinxUtterances)
#include "tst_PocketsphinxUtterances.moc"
