#include "Model/HistoryStore.h"
#include "Platform/Core/PrivateStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

SessionRecord conversation(int index, int lines) {
  SessionRecord record;
  record.title = QStringLiteral("会话 %1").arg(index);
  record.date =
      QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(index * 3600);
  record.duration = lines * 4.0;
  record.sourceLabel = QStringLiteral("同时听");
  record.audioFiles = QMap<QString, QString>{
      {QStringLiteral("我"), QStringLiteral("X-我.m4a")}};
  record.inProgress = false;
  for (int i = 0; i < lines; ++i) {
    Segment segment;
    segment.english =
        QStringLiteral(
            "This is line %1 of a fairly ordinary meeting about the budget.")
            .arg(i);
    segment.chinese =
        QStringLiteral("这是一次关于预算的普通会议的第 %1 句。").arg(i);
    segment.time = i * 4.0;
    segment.end = i * 4.0 + 3.2;
    segment.origin = i % 2 ? AudioChannel::mic : AudioChannel::system;
    record.segments.append(segment);
  }
  return record;
}

} // namespace

// Launch with a history of `range(0)` conversations of 200 lines each.
static void BM_LoadHistory(benchmark::State &state) {
  QTemporaryDir root;
  qputenv("XDG_DATA_HOME", root.path().toLocal8Bit());
  qsizetype bytes = 0;
  {
    HistoryStore store;
    for (int i = 0; i < state.range(0); ++i) {
      const SessionRecord record = conversation(i, 200);
      const QByteArray data = *HistoryStore::encode(record);
      bytes += data.size();
      PrivateStore::writeAtomically(store.dir() + QLatin1Char('/') +
                                        HistoryStore::fileName(record),
                                    data);
    }
  }
  for (auto _ : state) {
    HistoryStore store;
    benchmark::DoNotOptimize(store.records().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["conversations"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadHistory)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
