// Live decoding over pocketsphinx on about a minute of synthesised meeting speech: real-time
// factor, delay from the end of each utterance to its final result, and memory per decoder.

#include "../Tests/Support/SpeechFixture.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Platform/Speech/TrimmedDictionary.h"

#include "ProcessStatus.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

namespace {

// Three voices reading the meeting sentences: a little over 60 s.
const SpeechFixture &minuteOfSpeech()
{
    static const SpeechFixture fixture = [] {
        SpeechFixture all;
        for (const QString &voice : {QStringLiteral("slt"), QStringLiteral("awb"), QStringLiteral("rms")}) {
            const auto part = SpeechFixture::make(SpeechFixture::meetingSentences(), voice);
            if (!part)
                return SpeechFixture{};
            const double offset = all.duration();
            all.samples.insert(all.samples.end(), part->samples.begin(), part->samples.end());
            for (auto sentence : part->sentences) {
                sentence.start += offset;
                sentence.end += offset;
                all.sentences.push_back(sentence);
            }
        }
        return all;
    }();
    return fixture;
}

void BM_LiveDecoding(benchmark::State &state)
{
    const SpeechFixture &fixture = minuteOfSpeech();
    const auto model = SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US"));
    if (fixture.samples.empty() || !model) {
        state.SkipWithError("needs flite, sox and the en-US model");
        return;
    }
    // The dictionary the application's decoders load, made beforehand as the application does at launch.
    const QTemporaryDir dictionaries;
    SpeechModel appModel = *model;
    appModel.dictionary = TrimmedDictionary::forModel(*model, dictionaries.path());
    constexpr int kBuffer = 1024;
    for (auto _ : state) {
        const double rssBefore = processStatusMB("VmRSS:");
        QElapsedTimer load;
        load.start();
        PocketsphinxDecoder decoder(appModel, true);
        const double loadSeconds = load.nsecsElapsed() / 1e9;
        const double rssLoaded = processStatusMB("VmRSS:");

        std::vector<double> delays;     // audio seconds fed past a sentence's end until its final
        std::vector<double> wallDelays; // the same plus the time to decode the buffer that gave it
        int partials = 0;
        QElapsedTimer decoding;
        decoding.start();
        for (std::size_t offset = 0; offset < fixture.samples.size(); offset += kBuffer) {
            const int length = static_cast<int>(std::min<std::size_t>(kBuffer, fixture.samples.size() - offset));
            const PcmBuffer buffer = PcmBuffer::fromMonoFloat(fixture.samples.data() + offset, length, 16000);
            QElapsedTimer one;
            one.start();
            const auto results = decoder.process(buffer);
            const double spent = one.nsecsElapsed() / 1e9;
            const double fedUntil = (offset + length) / 16000.0;
            for (const SpeechResult &result : results) {
                if (!result.isFinal) {
                    ++partials;
                    continue;
                }
                // The sentence this final belongs to: the one it overlaps most.
                const auto sentence = std::min_element(
                    fixture.sentences.begin(), fixture.sentences.end(), [&](const auto &a, const auto &b) {
                        return std::abs(a.end - result.end) < std::abs(b.end - result.end);
                    });
                delays.push_back(fedUntil - sentence->end);
                wallDelays.push_back(fedUntil - sentence->end + spent);
            }
        }
        decoder.finish();
        const double decodeSeconds = decoding.nsecsElapsed() / 1e9;

        const auto mean = [](const std::vector<double> &v) {
            return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
        };
        state.counters["audio_s"] = fixture.duration();
        state.counters["rtf"] = decodeSeconds / fixture.duration();
        state.counters["load_s"] = loadSeconds;
        state.counters["finals"] = static_cast<double>(delays.size());
        state.counters["partials"] = partials;
        state.counters["delay_mean_s"] = mean(delays);
        state.counters["delay_max_s"] = delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end());
        state.counters["delay_wall_mean_s"] = mean(wallDelays);
        state.counters["model_rss_MB"] = rssLoaded - rssBefore;
        state.counters["peak_rss_MB"] = processStatusMB("VmHWM:");
    }
}

} // namespace

BENCHMARK(BM_LiveDecoding)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
