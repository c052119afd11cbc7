#include "Platform/Audio/AudioConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

// Converting captured computer audio (48 kHz stereo, 4096-frame buffers) to the
// recogniser's 16 kHz mono, one buffer per iteration with the converter's state
// kept between them.
static void BM_Convert48kStereoTo16kMono(benchmark::State &state)
{
    const AudioFormat in = AudioFormat::float32(48000, 2);
    auto converter = AudioConverter::create(in, AudioFormat::float32(16000, 1));
    PcmBuffer input(in, 4096);
    for (int i = 0; i < 4096; ++i) {
        input.floatChannelData(0)[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        input.floatChannelData(1)[i] = input.floatChannelData(0)[i];
    }
    input.setFrameLength(4096);
    PcmBuffer output(converter->outputFormat(), 4096 / 3 + 1024);
    for (auto _ : state) {
        converter->convert(input, output);
        benchmark::DoNotOptimize(output.floatChannelData(0));
    }
    state.SetItemsProcessed(state.iterations() * 4096);
    // Seconds of audio converted per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 4096.0 / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Convert48kStereoTo16kMono);

BENCHMARK_MAIN();
