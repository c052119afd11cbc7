/*
 * Measures how fast SpeakerDiarizer splits ten minutes of synthetic three-voice speech into
 * speaker spans. It reports milliseconds of work per minute of audio and the number of distinct
 * speaker labels found. The audio is synthesised once and cached, a short call runs before timing,
 * and each timed iteration clocks only the diarize call.
 */
#include "../Tests/Support/AudioFixtures.h"
#include "Speech/SpeakerDiarizer.h"

#include <QSet>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Ten minutes of a conversation between three flite voices, sentences in turn
// with pauses.
const std::vector<float> &tenMinutes()
{
    // Built on the first call only; later calls return the same cached samples.
    static const std::vector<float> samples = [] {
        const QStringList voices = {QStringLiteral("slt"), QStringLiteral("rms"), QStringLiteral("awb")};
        const QStringList lines = {
            QStringLiteral("I think we should look at the numbers again before we "
                           "decide anything."),
            QStringLiteral("The train was late this morning, so I missed the first "
                           "part of the talk."),
            QStringLiteral("Could you tell me where the nearest station is, please?"),
            QStringLiteral("We have three weeks left and most of the work is still "
                           "ahead of us."),
            QStringLiteral("That sounds like a good plan, let me write it down."),
        };
        QList<std::vector<float>> spoken;
        for (const QString &voice : voices) {
            for (const QString &line : lines)
                spoken.append(AudioFixtures::speak(voice, line));
        }
        std::vector<float> out;
        const size_t target = static_cast<size_t>(AudioFixtures::sampleRate) * 600;
        for (int turn = 0; out.size() < target; ++turn) {
            // Voices change every turn and lines every three turns. Turn 7 picks voice 7 % 3 = 1
            // (rms) and line (7 / 3) % 5 = 2, which is index 1 * 5 + 2 = 7. Each line is spoken by
            // all three voices in a row.
            const std::vector<float> &piece = spoken[(turn % voices.size()) * lines.size() + (turn / 3) % lines.size()];
            out.insert(out.end(), piece.begin(), piece.end());
            // Half a second of silence after each sentence makes the pause between turns.
            out.insert(out.end(), AudioFixtures::sampleRate / 2, 0.0f);
        }
        // The last piece usually runs past 600 s, so the tail is cut to exactly ten minutes.
        out.resize(target);
        return out;
    }();
    return samples;
}

} // namespace

static void BM_DiarizeTenMinutes(benchmark::State &state)
{
    SpeakerDiarizer diarizer;
    const std::vector<float> &samples = tenMinutes();
    diarizer.diarize(std::vector<float>(100, 0.0f)).waitForFinished(); // loads the parameters
    double seconds = 0.0;
    qsizetype speakers = 0;
    for (auto _ : state) {
        // Timed by hand so that counting the speakers below stays out of the figure.
        const auto start = std::chrono::steady_clock::now();
        const QList<SpeakerDiarizer::SpeakerSpan> spans = diarizer.diarize(samples).result();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QSet<QString> ids;
        for (const auto &span : spans)
            ids.insert(span.speaker);
        // Only the last iteration's count reaches the counter.
        speakers = ids.size();
    }
    const double minutes = static_cast<double>(samples.size()) / AudioFixtures::sampleRate / 60.0;
    // Example: 600 s of audio is 10 minutes, so three iterations totalling 6 s give 6000 / 3 / 10
    // = 200 ms per audio minute.
    state.counters["ms_per_audio_minute"] = seconds * 1000.0 / static_cast<double>(state.iterations()) / minutes;
    state.counters["speakers_found"] = static_cast<double>(speakers);
}
// Fixed at three iterations, since each one diarizes the full ten minutes.
BENCHMARK(BM_DiarizeTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
