// A long raw recording (8 hours, the recorder's cap, by default; VORNALIS_BENCH_SECONDS sets
// another length) read back after a conversation or at launch: the longest stall of the main
// thread's event loop and the peak memory above what the process held before.
// - analysis_copy: the samples loaded off the main thread and co_awaited as a QFuture, which
//   copies them on the main thread (how the after-session analysis took them before);
// - analysis_take: the same, taken out of the future without a copy (how it takes them now);
// - recovery_stream: the launch recovery's reading, a second at a time (the decoder left out).
// The file is sparse: the figures leave out the disk and show the memory and the copies.

#include "App/SessionController.h"
#include "Platform/Audio/RawRecordingReader.h"
#include "Platform/Core/FutureResult.h"
#include "Platform/Core/SerialExecutor.h"

#include "ProcessStatus.h"
#include "QtBenchmarkMain.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

enum class Way { copy, take, stream };

qint64 benchSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("VORNALIS_BENCH_SECONDS");
    return seconds > 0 ? seconds : 8 * 3600;
}

// The peak resident size starts again from the current one.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

SerialExecutor &worker()
{
    static SerialExecutor executor(QStringLiteral("bench.analysis"));
    return executor;
}

QCoro::Task<> load(QString path, Way way)
{
    const SessionController::AnalysisEngines engines = SessionController::defaultAnalysisEngines();
    if (way == Way::stream) {
        auto read = [path] {
            const RawRecordingReader recording(path);
            std::vector<float> piece(16000);
            double sum = 0;
            for (qint64 first = 0;; first += qint64(piece.size())) {
                const qint64 got = recording.read(first, piece.data(), qint64(piece.size())).value_or(0);
                if (got == 0)
                    break;
                sum += piece[0];
            }
            return sum;
        };
        QFuture<double> reading = worker().run(std::move(read));
        co_await reading;
        co_return;
    }
    std::optional<std::vector<float>> samples;
    if (way == Way::copy) {
        QFuture<std::optional<std::vector<float>>> loading = engines.loadSamples(path);
        samples = co_await loading;
    } else {
        QCoro::Task<std::optional<std::vector<float>>> loading = FutureResult::take(engines.loadSamples(path));
        samples = co_await loading;
    }
    // Handed on to an engine, as to the reconciler, which frees it off the main thread.
    auto use = [samples = std::move(samples)] { return samples ? samples->size() : 0; };
    QFuture<std::size_t> using_ = worker().run(std::move(use));
    co_await using_;
}

void BM_LongRecording(benchmark::State &state, Way way)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vornalis-我-bench.pcm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(benchSeconds() * 16000 * qint64(sizeof(float)))) {
        state.SkipWithError("cannot make the recording");
        return;
    }
    file.close();
    double stallMs = 0;
    double peakMB = 0;
    for (auto _ : state) {
        const double before = processStatusMB("VmRSS:");
        resetPeak();
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        ticker.start();
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            QCoro::Task<> loading = load(path, way);
            co_await loading;
            done = true;
            loop.quit();
        };
        QCoro::Task<> running = run();
        if (!done)
            loop.exec();
        stallMs = std::max(stallMs, double(longest));
        peakMB = std::max(peakMB, processStatusMB("VmHWM:") - before);
    }
    state.counters["audio_h"] = double(benchSeconds()) / 3600.0;
    state.counters["file_MB"] = double(benchSeconds()) * 64000.0 / (1024.0 * 1024.0);
    state.counters["window_stall_ms"] = stallMs;
    state.counters["peak_MB_above_start"] = peakMB;
}

} // namespace

BENCHMARK_CAPTURE(BM_LongRecording, analysis_copy, Way::copy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LongRecording, analysis_take, Way::take)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LongRecording, recovery_stream, Way::stream)->Unit(benchmark::kMillisecond)->Iterations(1);

VORNALIS_QT_BENCHMARK_MAIN();
