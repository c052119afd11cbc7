// Loading the application's recognisers as a start does: through its engine (the trimmed
// dictionary made beforehand), each on a worker thread of the shared pool with the heap's large
// steps, and freed and handed back as a stop does. Rows: one decoder alone, and the two channels'
// decoders side by side; each repetition is a fresh load, timed on the wall clock. The live
// figures' start → both recognisers ready is the second row plus what the application does around
// it, so running the two one after the other tells the library's share from the application's.

#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/LargeHeapSteps.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechAnalyzer.h"
#include "Platform/Speech/SpeechDecoder.h"

#include <benchmark/benchmark.h>

#include <QFuture>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <vector>

namespace {

const QString kLocale = QStringLiteral("en-US");

PocketsphinxEngine &engine()
{
    static QTemporaryDir dictionaries;
    static PocketsphinxEngine shared({}, {}, [] { return dictionaries.path(); });
    return shared;
}

void BM_LoadDecoders(benchmark::State &state)
{
    const auto count = static_cast<int>(state.range(0));
    engine().prepare(kLocale); // the trimmed dictionary, as the launch makes it
    for (auto _ : state) {
        std::vector<QFuture<std::shared_ptr<SpeechDecoder>>> loads;
        loads.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const QString stream = i == 0 ? QStringLiteral("microphone") : QStringLiteral("system");
            const auto load = [stream]() -> std::shared_ptr<SpeechDecoder> {
                const LargeHeapSteps steps(SpeechAnalyzer::kLoadingHeapRoom);
                return engine().createDecoder(kLocale, true, stream);
            };
            loads.push_back(QtConcurrent::run(load));
        }
        std::vector<std::shared_ptr<SpeechDecoder>> decoders;
        decoders.reserve(loads.size());
        for (QFuture<std::shared_ptr<SpeechDecoder>> &loading : loads)
            decoders.push_back(loading.result());
        state.PauseTiming();
        decoders.clear();
        FreedMemory::release();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LoadDecoders)
    ->ArgName("decoders")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
