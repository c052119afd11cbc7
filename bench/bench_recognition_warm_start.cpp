// Word error rate of the first line of a conversation against the later ones, per voice, clean
// and with pink noise at 20 dB SNR, for each way of starting the recogniser:
//   cold       the model's own cepstral mean (what pocketsphinx does by itself)
//   default    the built-in default mean (the model's, with the energy term of live speech)
//   stored     the mean a previous conversation of the same voice settled on
// and with pocketsphinx's voice-activity threshold at 2.0 (its default) and 1.5.
// Voices: flite's, and Debian's festival voices where festival is installed. Each voice reads the
// conversation three times, opening with a different sentence, so a row's first lines are three
// sentences per voice. Rows "all/..." sum every voice. BM_SettledMean prints the mean the clean conversations settle
// on, averaged over voices: the source of the built-in default.

#include "../Tests/Support/AudioFixtures.h"
#include "../Tests/Support/SpeechFixture.h"
#include "../Tests/Support/SynthesisedVoices.h"
#include "Platform/Speech/CepstralMeanStore.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

// The measured conversation: a meeting opening, with pauses of different lengths.
const QStringList conversation = {
    QStringLiteral("Good morning everyone, thanks for coming in so early."),
    QStringLiteral("Today we will look at the sales figures from last month."),
    QStringLiteral("The numbers are better than we expected in most regions."),
    QStringLiteral("Could you share your screen so everyone can see the chart?"),
    QStringLiteral("I would like to hear what the support team thinks about this."),
    QStringLiteral("Let's take a short break and meet again at ten thirty."),
};
const std::vector<double> pauses = {0.8, 2.5, 1.2, 3.0, 1.5, 1.0};
// Where each reading of the conversation starts in it.
const std::vector<int> openings = {0, 2, 4};
constexpr double kLeadingSilence = 1.5;

// The conversation before it, whose settled mean the "stored" start uses.
const QStringList previousConversation = {
    QStringLiteral("Hello, can you hear me clearly on your side?"),
    QStringLiteral("I sent the report to the whole team yesterday afternoon."),
    QStringLiteral("We should decide on the new schedule before Friday."),
    QStringLiteral("Thank you, that was a very useful discussion."),
};

using SynthesisedVoices::speak;
using SynthesisedVoices::Voice;

std::optional<SpeechFixture> speakConversation(const Voice &voice, const QStringList &texts)
{
    SpeechFixture fixture;
    fixture.samples.assign(static_cast<std::size_t>(kLeadingSilence * 16000), 0.0f);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const std::vector<float> spoken = speak(voice, texts[i]);
        if (spoken.empty())
            return std::nullopt;
        const double start = fixture.duration();
        fixture.samples.insert(fixture.samples.end(), spoken.begin(), spoken.end());
        fixture.sentences.push_back({texts[i], start, fixture.duration()});
        fixture.samples.insert(fixture.samples.end(), static_cast<std::size_t>(pauses[i % pauses.size()] * 16000),
                               0.0f);
    }
    return fixture;
}

struct Decoded {
    std::vector<SpeechResult> finals;
    PocketsphinxDecoder::CepstralMean settledMean;
};

Decoded decode(const SpeechModel &model, const SpeechFixture &fixture, PocketsphinxDecoder::Options options)
{
    Decoded decoded;
    options.onSettledMean = [&decoded](const PocketsphinxDecoder::CepstralMean &mean) { decoded.settledMean = mean; };
    PocketsphinxDecoder decoder(model, options);
    constexpr int kBuffer = 4096;
    const auto keep = [&decoded](std::vector<SpeechResult> results) {
        for (SpeechResult &result : results) {
            if (result.isFinal)
                decoded.finals.push_back(std::move(result));
        }
    };
    for (std::size_t offset = 0; offset < fixture.samples.size(); offset += kBuffer) {
        const int length = static_cast<int>(std::min<std::size_t>(kBuffer, fixture.samples.size() - offset));
        keep(decoder.process(PcmBuffer::fromMonoFloat(fixture.samples.data() + offset, length, 16000)));
    }
    keep(decoder.finish());
    return decoded;
}

// Word errors and reference words of the first sentence and of the others: each final goes to
// the sentence it overlaps most.
struct Score {
    double firstErrors = 0, firstWords = 0, laterErrors = 0, laterWords = 0;
    void add(const Score &other)
    {
        firstErrors += other.firstErrors;
        firstWords += other.firstWords;
        laterErrors += other.laterErrors;
        laterWords += other.laterWords;
    }
};

Score score(const SpeechFixture &fixture, const std::vector<SpeechResult> &finals)
{
    std::vector<QStringList> heard(fixture.sentences.size());
    for (const SpeechResult &result : finals) {
        std::size_t best = 0;
        double bestOverlap = -1e9;
        for (std::size_t i = 0; i < fixture.sentences.size(); ++i) {
            const auto &sentence = fixture.sentences[i];
            const double overlap = std::min(sentence.end, result.end) - std::max(sentence.start, result.start);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = i;
            }
        }
        heard[best].append(result.text);
    }
    Score total;
    for (std::size_t i = 0; i < fixture.sentences.size(); ++i) {
        const QString &reference = fixture.sentences[i].text;
        const double words = SpeechFixture::words(reference).size();
        const double errors = SpeechFixture::wordErrorRate(reference, heard[i].join(QLatin1Char(' '))) * words;
        if (i == 0) {
            total.firstErrors += errors;
            total.firstWords += words;
        } else {
            total.laterErrors += errors;
            total.laterWords += words;
        }
    }
    return total;
}

struct Case {
    QString voice;
    bool noisy;
    QString start; // cold, default, stored
    double vadThreshold;
};

struct Set {
    std::optional<SpeechModel> model;
    std::vector<Voice> voices;
    struct Audio {
        std::vector<SpeechFixture> readings; // the measured conversation, one per opening
        SpeechFixture previous;              // the conversation before it
    };
    std::map<std::pair<QString, bool>, Audio> audio; // per voice and condition
};

const Set &set()
{
    static const Set built = [] {
        Set s;
        s.model = SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US"));
        if (!SpeechFixture::toolsAvailable())
            return s;
        for (const Voice &voice : SynthesisedVoices::all()) {
            auto previous = speakConversation(voice, previousConversation);
            if (!previous)
                continue;
            Set::Audio clean{{}, *previous};
            Set::Audio noisy{{}, SpeechFixture::withPinkNoise(*previous)};
            for (int opening : openings) {
                auto reading = speakConversation(voice, conversation.mid(opening) + conversation.first(opening));
                if (!reading)
                    break;
                clean.readings.push_back(*reading);
                noisy.readings.push_back(SpeechFixture::withPinkNoise(*reading));
            }
            if (clean.readings.size() != openings.size())
                continue;
            s.voices.push_back(voice);
            s.audio[{voice.name, false}] = clean;
            s.audio[{voice.name, true}] = noisy;
        }
        return s;
    }();
    return built;
}

Score decodeCase(const Set &s, const QString &voice, bool noisy, const QString &start, double vadThreshold)
{
    const Set::Audio &audio = s.audio.at({voice, noisy});
    PocketsphinxDecoder::Options options;
    options.vadThreshold = vadThreshold;
    if (start == u"default") {
        options.startingMean = CepstralMeanStore::defaultMean(QStringLiteral("en-US"));
    } else if (start == u"stored") {
        PocketsphinxDecoder::Options before = options;
        before.startingMean = CepstralMeanStore::defaultMean(QStringLiteral("en-US"));
        options.startingMean = decode(*s.model, audio.previous, before).settledMean;
    }
    Score total;
    for (const SpeechFixture &reading : audio.readings)
        total.add(score(reading, decode(*s.model, reading, options).finals));
    return total;
}

// Each voice's figures once; the "all" rows reuse them.
Score run(const Set &s, const QString &voice, bool noisy, const QString &start, double vadThreshold)
{
    static std::map<std::tuple<QString, bool, QString, double>, Score> cache;
    const auto key = std::make_tuple(voice, noisy, start, vadThreshold);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    return cache[key] = decodeCase(s, voice, noisy, start, vadThreshold);
}

void report(benchmark::State &state, const Score &total)
{
    state.counters["first_wer_%"] = total.firstWords ? 100.0 * total.firstErrors / total.firstWords : 0.0;
    state.counters["later_wer_%"] = total.laterWords ? 100.0 * total.laterErrors / total.laterWords : 0.0;
}

void BM_Wer(benchmark::State &state, const Case &c)
{
    const Set &s = set();
    if (!s.model || s.voices.empty()) {
        state.SkipWithError("needs flite, sox and the en-US model");
        return;
    }
    for (auto _ : state) {
        Score total;
        for (const Voice &voice : s.voices) {
            if (c.voice == u"all" || c.voice == voice.name)
                total.add(run(s, voice.name, c.noisy, c.start, c.vadThreshold));
        }
        report(state, total);
    }
}

void BM_SettledMean(benchmark::State &state)
{
    const Set &s = set();
    if (!s.model || s.voices.empty()) {
        state.SkipWithError("needs flite, sox and the en-US model");
        return;
    }
    for (auto _ : state) {
        std::vector<double> sum;
        int count = 0;
        for (const Voice &voice : s.voices) {
            const Set::Audio &audio = s.audio.at({voice.name, false});
            for (const SpeechFixture *fixture : {&audio.readings.front(), &audio.previous}) {
                PocketsphinxDecoder::Options options;
                options.startingMean = CepstralMeanStore::defaultMean(QStringLiteral("en-US"));
                const auto mean = decode(*s.model, *fixture, options).settledMean;
                sum.resize(mean.size());
                for (std::size_t i = 0; i < mean.size(); ++i)
                    sum[i] += mean[i];
                count += mean.empty() ? 0 : 1;
            }
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            state.counters["c" + std::to_string(i)] = sum[i] / std::max(count, 1);
    }
}

const bool registered = [] {
    QStringList names = {QStringLiteral("all")};
    for (const Voice &voice : SynthesisedVoices::all())
        names.append(voice.name);
    for (double threshold : {2.0, 1.5}) {
        for (const QString &start : {QStringLiteral("cold"), QStringLiteral("default"), QStringLiteral("stored")}) {
            for (bool noisy : {false, true}) {
                for (const QString &name : names) {
                    const std::string label = "BM_Wer/" + name.toStdString() + (noisy ? "/pink20dB/" : "/clean/")
                                              + start.toStdString() + "/vad"
                                              + QString::number(threshold, 'f', 1).toStdString();
                    benchmark::RegisterBenchmark(label.c_str(), BM_Wer, Case{name, noisy, start, threshold})
                        ->Iterations(1)
                        ->Unit(benchmark::kSecond);
                }
            }
        }
    }
    benchmark::RegisterBenchmark("BM_SettledMean", BM_SettledMean)->Iterations(1)->Unit(benchmark::kSecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
