#include "Audio/AudioArchiver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

// Archiving a raw recording to AAC. 10 minutes by default;
// VORNALIS_BENCH_SECONDS sets another length (CI runs a short one).
static void BM_ArchiveRawRecording(benchmark::State &state) {
  QTemporaryDir dir;
  // The archive goes to the data root: keep it inside the temporary folder.
  qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
  const qint64 seconds =
      qEnvironmentVariableIntValue("VORNALIS_BENCH_SECONDS") > 0
          ? qEnvironmentVariableIntValue("VORNALIS_BENCH_SECONDS")
          : 600;
  const QString raw = dir.filePath(QStringLiteral("raw.pcm"));
  {
    QFile file(raw);
    file.open(QIODevice::WriteOnly);
    std::vector<float> second(16000);
    for (qint64 s = 0; s < seconds; ++s) {
      for (int i = 0; i < 16000; ++i)
        second[i] = static_cast<float>(
            0.3 *
            std::sin(2 * std::numbers::pi * (200 + s % 7 * 40) * i / 16000.0) *
            (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * i / 16000.0)));
      file.write(reinterpret_cast<const char *>(second.data()), 16000 * 4);
    }
  }
  const QUuid id = QUuid::createUuid();
  for (auto _ : state) {
    auto name = AudioArchiver::archive(raw, id, AudioChannel::mic);
    benchmark::DoNotOptimize(name);
  }
  state.counters["audio_s"] = static_cast<double>(seconds);
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(seconds) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArchiveRawRecording)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
