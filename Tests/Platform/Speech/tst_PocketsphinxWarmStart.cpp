/*
 * Tests that a cepstral mean saved from earlier speech lets a fresh decoder recognise its first
 * sentence about as well as a decoder that has just heard that speech. A fixture is built once:
 * the en-US model, a synthesised conversation and a separate opening sentence, each mixed with
 * pink noise. Word error rates are compared for a cold decoder, one given the stored mean and one
 * warmed on the conversation. Further tests check that a starting mean is applied, that the engine
 * keeps one mean per locale and stream in the settings, and that CepstralMeanStore rejects stored
 * values that fail its checks.
 */
#include "Platform/Core/Settings.h"
#include "Platform/Speech/CepstralMeanStore.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Support/AudioFixtures.h"
#include "Support/SpeechFixture.h"

#include <QtTest>

#include <cmath>

namespace {

const QStringList earlierSentences = {
    QStringLiteral("Hello, can you hear me clearly on your side?"),
    QStringLiteral("I sent the report to the whole team yesterday afternoon."),
    QStringLiteral("We should decide on the new schedule before Friday."),
};
const QString firstSentence = QStringLiteral("Good morning everyone, thanks for coming in so early.");

// Speech with pink noise 20 dB below it (repeatable), as a microphone in a room hears it: the
// model's own starting mean spoils the first sentence here.
std::vector<float> noisy(std::vector<float> speech)
{
    // The speech RMS is taken over all samples. The max with 1 keeps an empty input from dividing
    // by zero.
    double energy = 0;
    for (float s : speech)
        energy += double(s) * s;
    const double speechRms = std::sqrt(energy / std::max<std::size_t>(speech.size(), 1));
    // One extra second of noise makes sure the noise covers the whole of the speech.
    const double seconds = speech.size() / 16000.0 + 1;
    const std::vector<float> noise =
        AudioFixtures::runSox({QStringLiteral("-R"), QStringLiteral("-n")},
                              {QStringLiteral("synth"), QString::number(seconds), QStringLiteral("pinknoise"),
                               QStringLiteral("vol"), QStringLiteral("0.5")});
    double noiseEnergy = 0;
    for (float s : noise)
        noiseEnergy += double(s) * s;
    // The gain scales the noise RMS to a tenth of the speech RMS, which is 20 dB below it. For
    // example, speech RMS 0.1 and noise RMS 0.3 give a gain of 0.1 / 10 / 0.3 ≈ 0.033, so the
    // noise RMS becomes 0.01.
    const double gain = speechRms / 10.0 / std::sqrt(noiseEnergy / std::max<std::size_t>(noise.size(), 1));
    // The loop is bounded by both lengths, so a shorter noise buffer leaves the tail clean.
    for (std::size_t i = 0; i < speech.size() && i < noise.size(); ++i)
        speech[i] += static_cast<float>(gain * noise[i]);
    return speech;
}

// The shared inputs: the model and two pieces of noisy speech, which the tests only read.
struct Fixture {
    SpeechModel model;
    std::vector<float> earlier; // a conversation's worth of speech
    std::vector<float> first;   // the sentence that opens the next one, after a second of silence
};

const std::optional<Fixture> &fixture()
{
    // The static lambda runs on the first call only. A failed build is cached as nullopt too, so
    // every later test skips without retrying.
    static const std::optional<Fixture> built = []() -> std::optional<Fixture> {
        const auto model = SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US"));
        const auto earlier = SpeechFixture::make(earlierSentences, QStringLiteral("slt"));
        const auto first = SpeechFixture::make({firstSentence}, QStringLiteral("slt"), 1.0, 1.0);
        if (!model || !earlier || !first)
            return std::nullopt;
        return Fixture{*model, noisy(earlier->samples), noisy(first->samples)};
    }();
    return built;
}

// Feeds the samples in chunks of 4096 and keeps only the final results. Whatever finish returns is
// left to the caller.
std::vector<SpeechResult> feed(SpeechDecoder &decoder, const std::vector<float> &samples)
{
    std::vector<SpeechResult> finals;
    for (std::size_t offset = 0; offset < samples.size(); offset += 4096) {
        const int length = static_cast<int>(std::min<std::size_t>(4096, samples.size() - offset));
        for (SpeechResult &result : decoder.process(PcmBuffer::fromMonoFloat(samples.data() + offset, length, 16000))) {
            if (result.isFinal)
                finals.push_back(std::move(result));
        }
    }
    return finals;
}

QString text(const std::vector<SpeechResult> &finals)
{
    QStringList lines;
    for (const SpeechResult &result : finals)
        lines.append(result.text);
    return lines.join(QLatin1Char(' '));
}

// A new decoder with the given options hears only the opening sentence, and its final and flushed
// text is scored against the script.
double firstSentenceErrors(PocketsphinxDecoder::Options options)
{
    PocketsphinxDecoder decoder(fixture()->model, std::move(options));
    std::vector<SpeechResult> finals = feed(decoder, fixture()->first);
    const auto last = decoder.finish();
    finals.insert(finals.end(), last.begin(), last.end());
    return SpeechFixture::wordErrorRate(firstSentence, text(finals));
}

// Skips the current test when the fixture could not be built. The macro must come first in each
// test, before the fixture is dereferenced.
#define REQUIRE_FIXTURE()                                                                                              \
    if (!fixture())                                                                                                    \
        QSKIP("needs flite, sox and the en-US pocketsphinx model (scripts/setup installs them)");

} // namespace

class TestPocketsphinxWarmStart : public QObject {
    Q_OBJECT

private slots:
    void storedMeanDecodesTheFirstSentenceAsWellAsAWarmedDecoder()
    {
        REQUIRE_FIXTURE();
        // Warmed: the same decoder heard the earlier speech first.
        PocketsphinxDecoder::CepstralMean settled;
        double warmed = 0;
        {
            PocketsphinxDecoder::Options options;
            // The callback keeps the last mean the decoder reports as settled, so settled ends up
            // holding the mean reached after the conversation.
            options.onSettledMean = [&settled](const PocketsphinxDecoder::CepstralMean &mean) { settled = mean; };
            PocketsphinxDecoder decoder(fixture()->model, options);
            // The conversation goes into the same decoder before the sentence, so its mean has
            // already moved when the sentence arrives.
            feed(decoder, fixture()->earlier);
            std::vector<SpeechResult> finals = feed(decoder, fixture()->first);
            const auto last = decoder.finish();
            finals.insert(finals.end(), last.begin(), last.end());
            warmed = SpeechFixture::wordErrorRate(firstSentence, text(finals));
        }
        // Without a plausible settled mean, the stored case would be testing nothing.
        QVERIFY2(CepstralMeanStore::isPlausible(settled), "a conversation of speech gives a mean to keep");

        PocketsphinxDecoder::Options stored;
        stored.startingMean = settled;
        const double fromStored = firstSentenceErrors(stored);
        const double cold = firstSentenceErrors({});
        qInfo("first sentence WER: cold %.2f, stored mean %.2f, warmed %.2f", cold, fromStored, warmed);
        // This guards the fixture itself: if the cold decoder already did as well as the warmed
        // one, the comparisons below would prove nothing.
        QVERIFY2(cold > warmed, "the fixture shows the cold start's fault");
        // The stored mean may be up to 0.12 worse than warmed. For example, warmed at 0.10 allows
        // up to 0.22.
        QVERIFY(fromStored <= warmed + 0.12);
        QVERIFY(fromStored < cold);
    }

    void startingMeanIsSetOnTheBuiltDecoder()
    {
        REQUIRE_FIXTURE();
        // The starting mean given here must come back from the built decoder within 1e-3 per term.
        const PocketsphinxDecoder::CepstralMean mean = CepstralMeanStore::defaultMean(QStringLiteral("en-US"));
        PocketsphinxDecoder::Options options;
        options.startingMean = mean;
        const PocketsphinxDecoder decoder(fixture()->model, options);
        const PocketsphinxDecoder::CepstralMean applied = decoder.cepstralMean();
        QCOMPARE(applied.size(), mean.size());
        for (std::size_t i = 0; i < mean.size(); ++i)
            QVERIFY(std::abs(applied[i] - mean[i]) < 1e-3);
        // Without one, the model's own (energy term 41) stays.
        const PocketsphinxDecoder plain(fixture()->model, PocketsphinxDecoder::Options{});
        // The model's own energy term near 41 is what a decoder reports when no starting mean is
        // given.
        QVERIFY(std::abs(plain.cepstralMean().at(0) - 41.0f) < 0.5f);
    }

    void engineKeepsEachStreamsMeanInTheSettings()
    {
        REQUIRE_FIXTURE();
        QTemporaryDir dir;
        // The settings live in a temporary file, so the user's settings stay untouched.
        const auto settings = std::make_shared<Settings>(dir.filePath(QStringLiteral("settings.ini")));
        PocketsphinxEngine engine({}, std::make_shared<CepstralMeanStore>(settings));
        const QString microphone = QStringLiteral("microphone");
        // Means are stored under the locale followed by the stream name.
        const QString key = QStringLiteral("speech/cepstralMean/en-US/") + microphone;
        {
            const auto decoder = engine.createDecoder(QStringLiteral("en-US"), false, microphone);
            feed(*decoder, fixture()->earlier);
            // The decoder is finished and destroyed inside this scope, so the stored value is read
            // only afterwards.
            decoder->finish();
        }
        const QStringList kept = settings->value(key).toString().split(QLatin1Char(','));
        // The stored mean has 13 comma-separated terms, and its energy term is expected well above
        // the model's 41.
        QCOMPARE(kept.size(), 13);
        const float energy = kept.first().toFloat();
        QVERIFY2(energy > 45 && energy < 80, qPrintable(kept.first())); // far from the model's 41

        const auto next = engine.createDecoder(QStringLiteral("en-US"), false, microphone);
        // A later decoder for the same stream starts from exactly the stored energy term.
        QCOMPARE(dynamic_cast<PocketsphinxDecoder &>(*next).cepstralMean().at(0), kept.first().toFloat());
        // Another channel, and a one-off decoder, start from the default and keep nothing.
        const auto other = engine.createDecoder(QStringLiteral("en-US"), false, QStringLiteral("systemAudio"));
        QCOMPARE(dynamic_cast<PocketsphinxDecoder &>(*other).cepstralMean(),
                 CepstralMeanStore::defaultMean(QStringLiteral("en-US")));
        {
            // An empty stream name saves nothing, which is checked through the key that would end
            // in an empty name.
            const auto oneOff = engine.createDecoder(QStringLiteral("en-US"), false, {});
            feed(*oneOff, fixture()->earlier);
            oneOff->finish();
        }
        QCOMPARE(settings->value(QStringLiteral("speech/cepstralMean/en-US/")).toString(), QString());
    }

    void storedMeansAreCheckedBeforeUse_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        // Twelve terms follow the energy term, so a full stored value has 13.
        const QString tail = QStringLiteral(",-5.29,-0.12,5.09,2.48,-4.07,-1.37,-1.78,-5.08,-2.05,-6.45,-1.42,1.17");
        QTest::newRow("a settled mean") << QStringLiteral("51.20") + tail << true;
        // The terms are complete, but the energy term of 3 is rejected.
        QTest::newRow("silence's energy") << QStringLiteral("3.00") + tail << false;
        QTest::newRow("too few terms") << QStringLiteral("51.2,-5.29,-0.12") << false;
        // mid(6) drops ",-5.29", so "abc" replaces a term and the count stays at 13.
        QTest::newRow("not a number") << QStringLiteral("51.2,abc") + tail.mid(6) << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void storedMeansAreCheckedBeforeUse()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        QTemporaryDir dir;
        const auto settings = std::make_shared<Settings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->setValue(QStringLiteral("speech/cepstralMean/en-US/microphone"), stored);
        const CepstralMeanStore store(settings);
        const CepstralMeanStore::Mean mean = store.startingMean(QStringLiteral("en-US"), QStringLiteral("microphone"));
        // Only an accepted value starts at 51.2. Every rejected value falls back to the locale's
        // default.
        QCOMPARE(mean.at(0) == 51.2f, used);
        if (!used)
            QCOMPARE(mean, CepstralMeanStore::defaultMean(QStringLiteral("en-US")));
        // fr-FR has no default mean, so with no stored value the result is empty.
        QVERIFY(store.startingMean(QStringLiteral("fr-FR"), QStringLiteral("microphone")).empty());
    }
};

QTEST_GUILESS_MAIN(TestPocketsphinxWarmStart)
#include "tst_PocketsphinxWarmStart.moc"
