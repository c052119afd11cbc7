#include "Platform/Audio/EchoCanceller.h"

#include "Platform/Audio/PcmBuffer.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Support/SpeechFixture.h"

#include <QtTest>

#include <cmath>
#include <set>

namespace {

constexpr int kRate = 16000;
constexpr int kPiece = kRate * 30 / 1000; // the 30 ms capture delivers
// The computer's voice as the microphone hears it from the speakers.
constexpr float kEchoGain = 0.316f; // -10 dB
constexpr int kEchoDelay = kRate * 40 / 1000;

// The speaker in the room, and the far end of a call the computer plays at the same time.
struct Conversation {
    SpeechFixture nearEnd;
    SpeechFixture farEnd;
};

const Conversation &conversation()
{
    static const Conversation made = [] {
        Conversation conversation;
        conversation.nearEnd =
            SpeechFixture::make({QStringLiteral("Good morning everyone, thank you for joining the meeting today."),
                                 QStringLiteral("Let's review the budget for the next quarter."),
                                 QStringLiteral("Please send me your reports by Friday afternoon."),
                                 QStringLiteral("I think we should hire two more engineers this year.")},
                                QStringLiteral("slt"))
                .value_or(SpeechFixture{});
        conversation.farEnd =
            SpeechFixture::make({QStringLiteral("The marketing team needs two more weeks to finish the new website."),
                                 QStringLiteral("The weather forecast says it will rain tomorrow morning."),
                                 QStringLiteral("Our customers like the new design of the mobile application.")},
                                QStringLiteral("rms"))
                .value_or(SpeechFixture{});
        return conversation;
    }();
    return made;
}

QString text(const SpeechFixture &fixture)
{
    QStringList sentences;
    for (const auto &sentence : fixture.sentences)
        sentences.append(sentence.text);
    return sentences.join(QLatin1Char(' '));
}

// The microphone: the speaker, with the far end `gain` under it `delay` samples later while
// `echoUntil` seconds (to the end when negative).
std::vector<float> microphone(float gain, int delay = kEchoDelay, double echoUntil = -1.0)
{
    const Conversation &talk = conversation();
    const auto lag = static_cast<std::size_t>(delay);
    std::vector<float> heard = talk.nearEnd.samples;
    heard.resize(std::max(heard.size(), talk.farEnd.samples.size() + lag), 0.0f);
    const std::size_t end = echoUntil < 0 ? heard.size() : static_cast<std::size_t>(echoUntil * kRate);
    for (std::size_t i = lag; i < end; ++i) {
        if (i - lag < talk.farEnd.samples.size())
            heard[i] += gain * talk.farEnd.samples[i - lag];
    }
    return heard;
}

// Feeds the canceller as capture does, each 30 ms of the far end (silence past its end), then the
// same 30 ms of the microphone, from `at` up to `end`, or only until the echo is heard when
// `untilHeard`. Returns where it stopped.
std::size_t feed(EchoCanceller &canceller, const std::vector<float> &mic, std::size_t at, std::size_t end,
                 std::vector<float> &out, bool untilHeard = false)
{
    const std::vector<float> &far = conversation().farEnd.samples;
    const std::vector<float> silence(kPiece, 0.0f);
    for (; at + kPiece <= end && !(untilHeard && canceller.echoHeard()); at += kPiece) {
        canceller.addFarEnd(at + kPiece <= far.size() ? far.data() + at : silence.data(), kPiece);
        canceller.processNearEnd(mic.data() + at, kPiece, out);
    }
    return at;
}

// What the canceller gives for the whole microphone. `cancelling` says whether it was processing
// at the end.
std::vector<float> cancelled(EchoCanceller &canceller, const std::vector<float> &mic, bool *cancelling = nullptr)
{
    std::vector<float> out;
    feed(canceller, mic, 0, mic.size(), out);
    if (cancelling)
        *cancelling = canceller.cancelling();
    return out;
}

// The recogniser's lines on `samples`, joined.
QString recognised(const std::vector<float> &samples)
{
    PocketsphinxEngine engine;
    const auto decoder = engine.createDecoder(QStringLiteral("en-US"), true, QString());
    QStringList finals;
    for (std::size_t at = 0; at < samples.size(); at += kPiece) {
        const int length = static_cast<int>(std::min<std::size_t>(kPiece, samples.size() - at));
        for (const SpeechResult &result :
             decoder->process(PcmBuffer::fromMonoFloat(samples.data() + at, length, kRate)))
            if (result.isFinal)
                finals.append(result.text);
    }
    for (const SpeechResult &result : decoder->finish())
        finals.append(result.text);
    return finals.join(QLatin1Char(' '));
}

// The far end's words of four letters or more that the speaker never says, in the order `heard`
// has them; shorter ones ("to", "of") the recogniser also makes of the speaker's own words.
QStringList farEndWords(const QString &heard)
{
    const QStringList nearWords = SpeechFixture::words(text(conversation().nearEnd));
    const std::set<QString> spoken(nearWords.begin(), nearWords.end());
    const QStringList farWords = SpeechFixture::words(text(conversation().farEnd));
    const std::set<QString> played(farWords.begin(), farWords.end());
    QStringList found;
    for (const QString &word : SpeechFixture::words(heard))
        if (word.size() >= 4 && played.count(word) && !spoken.count(word))
            found.append(word);
    return found;
}

} // namespace

class TestEchoCanceller : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SpeechFixture::toolsAvailable()
            || !SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US")))
            QSKIP("needs flite, sox and the en-US model");
        QVERIFY(!conversation().nearEnd.samples.empty() && !conversation().farEnd.samples.empty());
    }

    // While the computer plays a call, the speaker's words are recognised as well as without the
    // canceller; the call's words heard from the speakers are not the speaker's.
    void keepsTheSpeakerAndRemovesTheEcho_data()
    {
        QTest::addColumn<float>("echoGain");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("headphones: no echo") << 0.0f << 0;
        QTest::newRow("speakers: echo at -10 dB") << kEchoGain << 40;
        QTest::newRow("speakers: echo at -10 dB, 300 ms late") << kEchoGain << 300;
    }

    void keepsTheSpeakerAndRemovesTheEcho()
    {
        QFETCH(float, echoGain);
        QFETCH(int, delayMs);
        const QString spoken = text(conversation().nearEnd);
        const std::vector<float> mic = microphone(echoGain, kRate * delayMs / 1000);
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        bool cancelling = false;
        const QString heard = recognised(cancelled(*canceller, mic, &cancelling));
        const double errors = SpeechFixture::wordErrorRate(spoken, heard);
        qInfo("word errors %.1f %%: %s", 100 * errors, qPrintable(heard));
        QCOMPARE(cancelling, echoGain > 0);

        if (echoGain == 0) {
            const double bare = SpeechFixture::wordErrorRate(spoken, recognised(mic));
            qInfo("the recogniser alone: %.1f %%", 100 * bare);
            QVERIFY2(errors <= bare + 0.05, qPrintable(QString::number(errors)));
        } else {
            // Without the canceller the recogniser does take the call's words for the speaker's.
            const QString bare = recognised(mic);
            qInfo("the recogniser alone: %s", qPrintable(bare));
            QVERIFY(!farEndWords(bare).isEmpty());
            QCOMPARE(farEndWords(heard), QStringList{});
            // Where both talk at once the processor still takes some of the speaker's words (a
            // third here, more than half when it had to find a long delay itself).
            QVERIFY2(errors < 0.5, qPrintable(QString::number(errors)));
        }
    }

    // Two synthesised voices share their noise source: at some alignments of the two, what each
    // frequency alike has in common peaks as an echo would, though the microphone hears nothing
    // of the far end. At no alignment does the processor start on the speaker's words.
    void unrelatedSpeechIsNoEcho()
    {
        const std::vector<float> &near = conversation().nearEnd.samples;
        const std::vector<float> &far = conversation().farEnd.samples;
        const std::vector<float> silence(kPiece, 0.0f);
        QStringList started;
        for (int offsetMs = -600; offsetMs <= 600; offsetMs += 3) {
            QString error;
            const auto canceller = EchoCanceller::create(kRate, &error);
            QVERIFY2(canceller, qPrintable(error));
            // The far end starts `offsetMs` after the microphone (before it when negative).
            const std::ptrdiff_t lag = std::ptrdiff_t(kRate) * offsetMs / 1000;
            std::vector<float> out;
            for (std::size_t at = 0; at + kPiece <= near.size(); at += kPiece) {
                const std::ptrdiff_t farAt = std::ptrdiff_t(at) - lag;
                const bool playing = farAt >= 0 && std::size_t(farAt) + kPiece <= far.size();
                canceller->addFarEnd(playing ? far.data() + farAt : silence.data(), kPiece);
                canceller->processNearEnd(near.data() + at, kPiece, out);
                if (canceller->echoHeard()) {
                    started.append(QStringLiteral("%1 ms at %2 s").arg(offsetMs).arg(double(at) / kRate));
                    break;
                }
            }
        }
        QVERIFY2(started.isEmpty(), qPrintable(started.join(QStringLiteral(", "))));
    }

    // Two players started at once by the sound server, while capture already runs: both streams
    // carry the same quiet sound from the same instant before each voice begins, a few
    // milliseconds apart as the two captures happen to line up. No echo either.
    void soundSharedFromTheSameInstantIsNoEcho_data()
    {
        QTest::addColumn<int>("farLaterMs");
        QTest::newRow("lined up") << 0;
        QTest::newRow("the far end's capture 10 ms behind") << 10;
        QTest::newRow("the far end's capture 10 ms ahead") << -10;
    }

    void soundSharedFromTheSameInstantIsNoEcho()
    {
        QFETCH(int, farLaterMs);
        const std::size_t before = std::size_t(kRate) * 3 / 2;
        const std::size_t length =
            before + std::min(conversation().nearEnd.samples.size(), conversation().farEnd.samples.size());
        std::vector<float> near(before, 0.0f);
        std::vector<float> far(before, 0.0f);
        near.insert(near.end(), conversation().nearEnd.samples.begin(), conversation().nearEnd.samples.end());
        far.insert(far.end(), conversation().farEnd.samples.begin(), conversation().farEnd.samples.end());
        const std::ptrdiff_t shift = std::ptrdiff_t(kRate) * farLaterMs / 1000;
        std::uint32_t state = 1;
        for (std::size_t i = before; i < before + std::size_t(kRate) / 2; ++i) { // the voices' lead
            state = state * 1664525u + 1013904223u;
            const float shared = 0.1f * (float(state >> 8) / float(1u << 24) - 0.5f);
            near[i] += shared;
            far[static_cast<std::size_t>(std::ptrdiff_t(i) + shift)] += shared;
        }
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        std::vector<float> out;
        for (std::size_t at = 0; at + kPiece <= length; at += kPiece) {
            canceller->addFarEnd(far.data() + at, kPiece);
            canceller->processNearEnd(near.data() + at, kPiece, out);
            QVERIFY2(!canceller->echoHeard(), qPrintable(QString::number(double(at) / kRate)));
        }
    }

    // A quiet echo the speaker talks over peaks low, but at its own delay check after check: it
    // is heard a few checks sooner for that.
    void hearsAQuietEchoSoon_data()
    {
        QTest::addColumn<float>("echoGain");
        QTest::addColumn<double>("withinSeconds"); // of the far end starting to talk
        QTest::newRow("-14 dB") << 0.2f << 2.0;
        QTest::newRow("-16 dB") << 0.16f << 2.75;
    }

    void hearsAQuietEchoSoon()
    {
        QFETCH(float, echoGain);
        QFETCH(double, withinSeconds);
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        const std::vector<float> mic = microphone(echoGain);
        const std::vector<float> &far = conversation().farEnd.samples;
        std::vector<float> out;
        const std::size_t at = feed(*canceller, mic, 0, std::min(mic.size(), far.size()), out, true);
        QVERIFY(canceller->echoHeard());
        const double after = double(at) / kRate - conversation().farEnd.sentences.front().start;
        QVERIFY2(after <= withinSeconds, qPrintable(QString::number(after)));
    }

    // The two captures hand over their pieces in turn, the far end's sometimes just after the
    // microphone's: the echo is heard as soon as when they come exactly together.
    void hearsTheEchoAsSoonWhenTheCapturesTakeTurns()
    {
        const std::vector<float> mic = microphone(kEchoGain);
        const std::vector<float> &far = conversation().farEnd.samples;
        const std::size_t length = std::min(mic.size(), far.size());
        const auto heardAfter = [&](bool takingTurns) {
            QString error;
            const auto canceller = EchoCanceller::create(kRate, &error);
            std::vector<float> out;
            std::size_t farFed = 0;
            for (std::size_t at = 0; at + kPiece <= length; at += kPiece) {
                // Every other quarter second the far end is 10 ms behind when the microphone's
                // piece comes.
                const std::size_t behind = takingTurns && (at / (kRate / 4)) % 2 == 1 ? kRate / 100 : 0;
                const std::size_t until = at + kPiece - behind;
                if (until > farFed) {
                    canceller->addFarEnd(far.data() + farFed, static_cast<int>(until - farFed));
                    farFed = until;
                }
                canceller->processNearEnd(mic.data() + at, kPiece, out);
                if (canceller->echoHeard())
                    return double(at + kPiece) / kRate;
            }
            return -1.0;
        };
        const double together = heardAfter(false);
        const double takingTurns = heardAfter(true);
        qInfo("heard after %.2f s together, %.2f s taking turns", together, takingTurns);
        QVERIFY(together > 0);
        QVERIFY2(takingTurns > 0 && takingTurns <= together + 0.3, qPrintable(QString::number(takingTurns)));
    }

    // The processor starts once the echo has been heard for a while: what it heard meanwhile
    // it has learnt, so the echo is taken out from its first piece on, not a few seconds later.
    void removesTheEchoFromTheStart()
    {
        const std::vector<float> &far = conversation().farEnd.samples;
        std::vector<float> mic(far.size(), 0.0f); // the speaker is quiet
        for (std::size_t i = kEchoDelay; i < mic.size(); ++i)
            mic[i] = kEchoGain * far[i - kEchoDelay];
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        std::vector<float> out;
        const std::size_t at = feed(*canceller, mic, 0, mic.size(), out, true);
        QVERIFY(canceller->cancelling());
        const std::size_t started = out.size();
        feed(*canceller, mic, at, std::min(mic.size(), at + std::size_t(kRate) / 2), out);
        const auto power = [](const float *samples, std::size_t count) {
            double sum = 0.0;
            for (std::size_t i = 0; i < count; ++i)
                sum += double(samples[i]) * samples[i];
            return sum;
        };
        const std::size_t count = out.size() - started;
        const double reduction =
            10.0 * std::log10(power(mic.data() + started, count) / (power(out.data() + started, count) + 1e-12));
        qInfo("the echo %.1f dB down in the first %.2f s", reduction, double(count) / kRate);
        QVERIFY2(reduction >= 30.0, qPrintable(QString::number(reduction)));
    }

    // Once the echo is gone (headphones put on), the microphone passes as it is again after the
    // far end has played a while without it.
    void stopsOnceTheEchoIsGone()
    {
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        const std::vector<float> mic = microphone(kEchoGain, kEchoDelay, 4.0);
        std::vector<float> out;
        const std::vector<float> &far = conversation().farEnd.samples;
        bool heard = false;
        std::size_t at = 0;
        for (; at + kPiece <= mic.size() && at + kPiece <= far.size(); at += kPiece) {
            canceller->addFarEnd(far.data() + at, kPiece);
            canceller->processNearEnd(mic.data() + at, kPiece, out);
            heard = heard || canceller->cancelling();
        }
        QVERIFY(heard);
        QVERIFY(!canceller->cancelling());
        out.clear();
        canceller->processNearEnd(mic.data() + at, kPiece, out);
        QCOMPARE(out, std::vector<float>(mic.begin() + at, mic.begin() + at + kPiece));
    }

    // Standby bypasses the processor: the microphone passes as it is, nothing withheld, while the
    // detector still listens; when standby ends with an echo heard, processing resumes at once.
    void bypassPassesTheMicrophoneAndResumesProcessing()
    {
        QString error;
        const auto canceller = EchoCanceller::create(kRate, &error);
        QVERIFY2(canceller, qPrintable(error));
        const std::vector<float> mic = microphone(kEchoGain);
        const std::size_t half = mic.size() / 2 / kPiece * kPiece;
        const std::vector<float> first(mic.begin(), mic.begin() + static_cast<std::ptrdiff_t>(half));

        canceller->setBypassed(true);
        bool cancelling = true;
        QCOMPARE(cancelled(*canceller, first, &cancelling), first);
        QVERIFY(!cancelling);
        QVERIFY(canceller->echoHeard());
        std::vector<float> out;
        canceller->addFarEnd(conversation().farEnd.samples.data() + half, kRate); // more than is kept
        canceller->processNearEnd(mic.data() + half, 1234, out);
        QCOMPARE(out, std::vector<float>(mic.begin() + half, mic.begin() + half + 1234));

        out.clear();
        canceller->setBypassed(false);
        canceller->processNearEnd(mic.data() + half, kRate + 75, out);
        QVERIFY(canceller->cancelling());
        QCOMPARE(out.size(), std::size_t(kRate)); // the last 75 wait for a whole 10 ms piece
    }
};

QTEST_GUILESS_MAIN(TestEchoCanceller)
#include "tst_EchoCanceller.moc"
