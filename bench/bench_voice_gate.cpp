/*
 * Times voice detection on one synthesised sentence in two ways. One feeds 4096-sample chunks
 * straight to the detector network and carries its stream state from call to call. The other times
 * a whole containsSpeech call on the gate once its preparation is done. Both step through the same
 * samples and wrap to the start when fewer than 4096 remain.
 */
#include "../Tests/Support/AudioFixtures.h"
#include "Audio/VoiceActivityDetector.h"
#include "Platform/Voice/SileroVoiceDetector.h"
#include "QtBenchmarkMain.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const std::vector<float> &speech()
{
    // Static, so the sentence is synthesised once and both benchmarks share it.
    static const std::vector<float> samples = AudioFixtures::speak(
        QStringLiteral("slt"), QStringLiteral("The meeting will start in five minutes, please take your seats."));
    return samples;
}

} // namespace

// The network alone: eight 512-sample windows of one 4096-sample chunk.
static void BM_DetectorChunk(benchmark::State &state)
{
    std::unique_ptr<SileroVoiceDetector> detector = SileroVoiceDetector::loadDefault();
    const std::vector<float> &samples = speech();
    VadStreamState stream = detector->initialState();
    size_t offset = 0;
    for (auto _ : state) {
        // Wrapping drops the tail: with 10000 samples the offsets run 0, 4096, then 8192 + 4096 >
        // 10000 sends it back to 0.
        if (offset + 4096 > samples.size())
            offset = 0;
        VadChunkResult result =
            detector->process(std::span<const float>(samples.data() + offset, 4096), stream, VadSegmentationConfig{});
        // The returned state feeds the next chunk, so the stream carries on through each wrap and
        // is never reset.
        stream = std::move(result.state);
        benchmark::DoNotOptimize(result.probability);
        offset += 4096;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetectorChunk)->Unit(benchmark::kMicrosecond);

// The whole gate as the controller sees it: one 4096-sample call through the
// actor.
static void BM_GateCall(benchmark::State &state)
{
    VoiceActivityDetector gate;
    // Waiting here keeps preparation out of the timed loop.
    gate.prepare().waitForFinished();
    const std::vector<float> &samples = speech();
    size_t offset = 0;
    for (auto _ : state) {
        if (offset + 4096 > samples.size())
            offset = 0;
        // A fresh copy each time, since the call takes the chunk by move; copying it is part of
        // the timed cost.
        std::vector<float> chunk(samples.begin() + offset, samples.begin() + offset + 4096);
        benchmark::DoNotOptimize(gate.containsSpeech(std::move(chunk)).result());
        offset += 4096;
    }
}
BENCHMARK(BM_GateCall)->Unit(benchmark::kMicrosecond);

VORNALIS_QT_BENCHMARK_MAIN()
