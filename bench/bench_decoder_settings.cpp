// Decoder settings against conversations with natural pauses: for each setting, how long after a
// sentence's last sound its final line comes (mean, max), how many sentences come as more than
// one line (split) or inside a neighbour's line (merged), word error rate, and the real-time
// factor of one channel in CPU time of the decoding thread.
//
// Each synthesised voice reads sentences with commas and short pauses inside them (150-400 ms of
// silence between the pieces, each piece trimmed to its sound) and 0.8-1.5 s between them.
// Every setting decodes every voice, clean and with pink noise at 20 dB SNR. The decodes of all
// settings run interleaved on a few threads, so that a loaded machine shifts every row alike.
// Rows: BM_Settings/<condition>/<setting>; "today" is the decoder before tuning, "chosen" what
// it uses now, "chosen_postN" that with N frames of silence ending an utterance, the others
// "today" with the named change.

#include "../Tests/Support/AudioFixtures.h"
#include "../Tests/Support/SpeechFixture.h"
#include "../Tests/Support/SynthesisedVoices.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/SpeechModelLocator.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

using Arguments = std::vector<std::pair<QByteArray, QByteArray>>;

struct Setting {
    std::string name;
    Arguments arguments; // over what the decoder uses now
};

// What the decoder used before tuning, spelled out so the row stays comparable.
const Arguments today = {
    {"-vad_postspeech", "50"}, {"-maxhmmpf", "30000"}, {"-maxwpf", "-1"},    {"-beam", "1e-48"}, {"-wbeam", "7e-29"},
    {"-pbeam", "1e-48"},       {"-fwdflat", "yes"},    {"-bestpath", "yes"}, {"-ds", "1"},       {"-topn", "4"},
    {"-pl_window", "5"}};

Arguments over(Arguments base, const Arguments &changes)
{
    for (const auto &change : changes) {
        const auto same =
            std::find_if(base.begin(), base.end(), [&](const auto &a) { return a.first == change.first; });
        if (same != base.end())
            same->second = change.second;
        else
            base.push_back(change);
    }
    return base;
}

std::vector<Setting> settings()
{
    std::vector<Setting> all = {{"today", today}, {"chosen", {}}};
    for (const char *frames : {"45", "40", "30", "25", "20"})
        all.push_back({std::string("chosen_post") + frames, {{"-vad_postspeech", frames}}});
    const std::vector<std::pair<std::string, Arguments>> search = {
        {"maxhmmpf10000", {{"-maxhmmpf", "10000"}}},
        {"maxhmmpf3000", {{"-maxhmmpf", "3000"}}},
        {"topn2", {{"-topn", "2"}}},
        {"fwdflat_no", {{"-fwdflat", "no"}}},
        {"bestpath_no", {{"-bestpath", "no"}}},
        {"ds2", {{"-ds", "2"}}},
        {"beam1e-44", {{"-beam", "1e-44"}, {"-pbeam", "1e-44"}}},
        {"wbeam1e-24", {{"-wbeam", "1e-24"}}},
        {"maxwpf20", {{"-maxwpf", "20"}}},
        {"pl_window0", {{"-pl_window", "0"}}},
        {"maxhmmpf5000_topn2", {{"-maxhmmpf", "5000"}, {"-topn", "2"}}},
        {"maxhmmpf5000_fwdflat_no", {{"-maxhmmpf", "5000"}, {"-fwdflat", "no"}}},
        {"maxhmmpf3000_topn2_fwdflat_no_ds2",
         {{"-maxhmmpf", "3000"}, {"-topn", "2"}, {"-fwdflat", "no"}, {"-ds", "2"}}},
    };
    for (const auto &[name, changes] : search)
        all.push_back({name, over(today, changes)});
    return all;
}

// Commas and "|" mark the pauses inside a sentence.
const QStringList sentences = {
    QStringLiteral("Well, | I think we should start with the budget, and then move on to the schedule."),
    QStringLiteral("If the numbers look right, we can send the report to the team | before Friday."),
    QStringLiteral("To be honest, | I was not sure about the new design at first."),
    QStringLiteral("The launch, | as far as I know, | is still planned for the first week of June."),
    QStringLiteral("We tried the older version, | and it was much slower on every machine."),
    QStringLiteral("So, | what do you think about moving the meeting to Thursday?"),
    QStringLiteral("Yes, | that works for me, but I need to leave the office before five."),
    QStringLiteral("After the break, | we will read the customer letters | one by one."),
};
const std::vector<double> innerPauses = {0.15, 0.25, 0.32, 0.40};
const std::vector<double> sentencePauses = {0.8, 1.0, 1.2, 1.5};
constexpr double kLeadingSilence = 1.0;
constexpr int kRate = 16000;

// The sentences read by `voice`; a sentence's start and end are its first and last sound.
std::optional<SpeechFixture> readWithPauses(const SynthesisedVoices::Voice &voice, int shift)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*\\|\\s*|(?<=,)\\s+"));
    SpeechFixture fixture;
    fixture.samples.assign(static_cast<std::size_t>(kLeadingSilence * kRate), 0.0f);
    std::size_t inner = static_cast<std::size_t>(shift);
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QStringList pieces = sentences[i].split(breaks, Qt::SkipEmptyParts);
        const double start = fixture.duration();
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            if (p > 0) {
                const double pause = innerPauses[inner++ % innerPauses.size()];
                fixture.samples.insert(fixture.samples.end(), static_cast<std::size_t>(pause * kRate), 0.0f);
            }
            const std::vector<float> sound = AudioFixtures::trimmedToSound(SynthesisedVoices::speak(voice, pieces[p]));
            if (sound.empty())
                return std::nullopt;
            fixture.samples.insert(fixture.samples.end(), sound.begin(), sound.end());
        }
        fixture.sentences.push_back({QString(sentences[i]).remove(QLatin1Char('|')), start, fixture.duration()});
        const double pause = sentencePauses[static_cast<std::size_t>(i + shift) % sentencePauses.size()];
        fixture.samples.insert(fixture.samples.end(), static_cast<std::size_t>(pause * kRate), 0.0f);
    }
    return fixture;
}

struct Line {
    SpeechResult result;
    double shownAt; // audio seconds fed when the decoder returned it
};

struct Decoded {
    std::vector<Line> lines;
    double cpuSeconds = 0;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Live decoding in 64 ms buffers, as a channel's transcriber feeds it.
Decoded decode(const SpeechModel &model, const SpeechFixture &fixture, const Arguments &arguments)
{
    PocketsphinxDecoder::Options options;
    options.partialResults = true;
    options.arguments = arguments;
    PocketsphinxDecoder decoder(model, options);
    Decoded decoded;
    constexpr std::size_t kBuffer = 1024;
    const double cpuStart = threadCpuSeconds();
    for (std::size_t offset = 0; offset <= fixture.samples.size(); offset += kBuffer) {
        const int length = static_cast<int>(std::min(kBuffer, fixture.samples.size() - offset));
        std::vector<SpeechResult> results =
            length > 0 ? decoder.process(PcmBuffer::fromMonoFloat(fixture.samples.data() + offset, length, kRate))
                       : decoder.finish();
        for (SpeechResult &result : results) {
            if (result.isFinal)
                decoded.lines.push_back({std::move(result), double(offset + length) / kRate});
        }
    }
    decoded.cpuSeconds = threadCpuSeconds() - cpuStart;
    return decoded;
}

struct Row {
    std::vector<double> delays;
    int sentences = 0, split = 0, merged = 0, lines = 0;
    double wordErrors = 0, words = 0, cpuSeconds = 0, audioSeconds = 0;

    void add(const SpeechFixture &fixture, const Decoded &decoded)
    {
        std::vector<std::vector<const Line *>> heard(fixture.sentences.size());
        for (const Line &line : decoded.lines) {
            std::size_t best = 0;
            double bestOverlap = -1e9;
            for (std::size_t i = 0; i < fixture.sentences.size(); ++i) {
                const auto &s = fixture.sentences[i];
                const double overlap = std::min(s.end, line.result.end) - std::max(s.start, line.result.start);
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    best = i;
                }
            }
            heard[best].push_back(&line);
        }
        for (std::size_t i = 0; i < fixture.sentences.size(); ++i) {
            const auto &sentence = fixture.sentences[i];
            QStringList texts;
            for (const Line *line : heard[i])
                texts.append(line->result.text);
            const double count = SpeechFixture::words(sentence.text).size();
            wordErrors += SpeechFixture::wordErrorRate(sentence.text, texts.join(QLatin1Char(' '))) * count;
            words += count;
            ++sentences;
            lines += static_cast<int>(heard[i].size());
            if (heard[i].empty()) {
                ++merged;
                continue;
            }
            split += heard[i].size() > 1 ? 1 : 0;
            delays.push_back(heard[i].back()->shownAt - sentence.end);
        }
        cpuSeconds += decoded.cpuSeconds;
        audioSeconds += fixture.duration();
    }
};

const std::vector<std::string> conditions = {"clean", "pink20dB"};
// More rounds repeat every decode and keep its lower CPU time; one keeps a run under 20 minutes.
constexpr int kRounds = 1;
constexpr int kThreads = 3;

// Every voice's reading, clean or noisy.
const std::vector<SpeechFixture> &recordings(const std::string &condition)
{
    static const std::map<std::string, std::vector<SpeechFixture>> audio = [] {
        std::map<std::string, std::vector<SpeechFixture>> made;
        if (!SpeechFixture::toolsAvailable())
            return made;
        int shift = 0;
        for (const auto &voice : SynthesisedVoices::all()) {
            if (auto reading = readWithPauses(voice, shift++)) {
                made["clean"].push_back(*reading);
                made["pink20dB"].push_back(SpeechFixture::withPinkNoise(*reading));
            }
        }
        return made;
    }();
    static const std::vector<SpeechFixture> none;
    const auto found = audio.find(condition);
    return found == audio.end() ? none : found->second;
}

// Every setting's row under `condition`, measured together.
std::map<std::string, Row> measure(const std::string &condition)
{
    std::map<std::string, Row> rows;
    const auto model = SpeechModelLocator::modelIn(SpeechModelLocator::modelRoot(), QStringLiteral("en-US"));
    const std::vector<SpeechFixture> &audio = recordings(condition);
    if (!model || audio.empty())
        return rows;

    // Every decode kRounds times, interleaved: round, then recording, then setting.
    const std::vector<Setting> all = settings();
    std::vector<std::pair<std::size_t, std::size_t>> jobs; // recording, setting
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t r = 0; r < audio.size(); ++r) {
            for (std::size_t s = 0; s < all.size(); ++s)
                jobs.emplace_back(r, s);
        }
    }
    std::map<std::pair<std::size_t, std::size_t>, Decoded> results;
    std::mutex lock;
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    workers.reserve(kThreads);
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) {
                const auto [recording, setting] = jobs[j];
                Decoded decoded = decode(*model, audio[recording], all[setting].arguments);
                const std::lock_guard<std::mutex> guard(lock);
                const auto found = results.find(jobs[j]);
                if (found == results.end())
                    results.emplace(jobs[j], std::move(decoded));
                else
                    found->second.cpuSeconds = std::min(found->second.cpuSeconds, decoded.cpuSeconds);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (const auto &[key, decoded] : results)
        rows[all[key.second].name].add(audio[key.first], decoded);
    return rows;
}

void BM_Settings(benchmark::State &state, const std::string &condition, const std::string &setting)
{
    static std::map<std::string, std::map<std::string, Row>> measured;
    if (!measured.count(condition))
        measured[condition] = measure(condition);
    const auto found = measured[condition].find(setting);
    if (found == measured[condition].end()) {
        state.SkipWithError("needs flite, sox and the en-US model");
        return;
    }
    const Row &row = found->second;
    for (auto _ : state) {
        const double sum = std::accumulate(row.delays.begin(), row.delays.end(), 0.0);
        state.counters["delay_mean_s"] = row.delays.empty() ? 0.0 : sum / row.delays.size();
        state.counters["delay_max_s"] =
            row.delays.empty() ? 0.0 : *std::max_element(row.delays.begin(), row.delays.end());
        state.counters["sentences"] = row.sentences;
        state.counters["lines"] = row.lines;
        state.counters["split"] = row.split;
        state.counters["merged"] = row.merged;
        state.counters["wer_%"] = row.words ? 100.0 * row.wordErrors / row.words : 0.0;
        state.counters["rtf"] = row.audioSeconds ? row.cpuSeconds / row.audioSeconds : 0.0;
    }
}

const bool registered = [] {
    for (const std::string &condition : conditions) {
        for (const Setting &setting : settings()) {
            benchmark::RegisterBenchmark(("BM_Settings/" + condition + "/" + setting.name).c_str(), BM_Settings,
                                         condition, setting.name)
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
