/*
 * Benchmarks loading the saved conversation history and the steps that reading one conversation
 * file takes. BM_LoadHistory writes `count` generated conversations into a temporary data
 * directory. It then times building a HistoryStore and pumping events until the store holds that
 * many records, sampling resident memory from the process status around each load. The other
 * benchmarks each time one step on a single encoded 200-line conversation: JSON parsing, turning
 * the object into a SessionRecord, and parsing a formatted UUID. Every benchmark builds its data
 * with conversation(), so all measured files have the same shape.
 */
#include "Model/HistoryStore.h"
#include "Model/UuidText.h"
#include "Platform/Core/PrivateStore.h"

#include "ProcessStatus.h"
#include "QtBenchmarkMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <malloc.h>

namespace {

constexpr int kLines = 200;

// Builds a finished conversation of `lines` segments, 4 s apart, on the mic channel for odd lines
// and the system channel for even ones; each index moves the date one hour later, so index 3
// starts at 12:00 UTC.
SessionRecord conversation(int index, int lines)
{
    SessionRecord record;
    record.title = QStringLiteral("会话 %1").arg(index);
    record.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(index * 3600);
    record.duration = lines * 4.0;
    record.sourceLabel = QStringLiteral("同时听");
    record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("X-我.m4a")}};
    record.inProgress = false;
    for (int i = 0; i < lines; ++i) {
        Segment segment;
        segment.english = QStringLiteral("This is line %1 of a fairly ordinary meeting about the budget.").arg(i);
        segment.chinese = QStringLiteral("这是一次关于预算的普通会议的第 %1 句。").arg(i);
        segment.time = i * 4.0;
        segment.end = i * 4.0 + 3.2;
        segment.origin = i % 2 ? AudioChannel::mic : AudioChannel::system;
        record.segments.append(segment);
    }
    return record;
}

} // namespace

// Launch with a history of `range(0)` conversations of 200 lines each. The time is until the list
// is filled; `main_thread_ms` is how long the store's construction held the main thread, and the
// resident memory (and its growth over the load) is taken with the loaded store alive.
static void BM_LoadHistory(benchmark::State &state)
{
    QTemporaryDir root;
    // Set before any HistoryStore below is constructed, so the directory taken from dir() is read
    // after the variable is in place.
    qputenv("XDG_DATA_HOME", root.path().toLocal8Bit());
    const qsizetype count = state.range(0);
    qsizetype bytes = 0;
    {
        // This store only supplies the directory and goes out of scope before the timed loop, so
        // it is not alive while memory is sampled.
        const QString dir = HistoryStore().dir();
        for (int i = 0; i < count; ++i) {
            const SessionRecord record = conversation(i, kLines);
            // The encoded sizes are summed so that SetBytesProcessed can report throughput over
            // the whole history.
            const QByteArray data = *HistoryStore::encode(record);
            bytes += data.size();
            PrivateStore::writeAtomically(dir + QLatin1Char('/') + HistoryStore::fileName(record), data);
        }
    }
    // Hands freed heap back to the system so the writing phase does not inflate the first VmRSS
    // sample.
    malloc_trim(0);
    double blocked = 0;
    double grown = 0;
    double rss = 0;
    for (auto _ : state) {
        const double rssBefore = processStatusMB("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        auto store = std::make_unique<HistoryStore>();
        // Only the constructor counts as main-thread time; records that arrive later come in
        // through the event loop below.
        blocked += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        while (store->records().size() < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Memory sampling and teardown stay outside the timed part; resetting the store and
        // trimming brings RSS back down, so the next rssBefore starts near the same baseline.
        state.PauseTiming();
        const double loaded = processStatusMB("VmRSS:");
        rss += loaded;
        grown += loaded - rssBefore;
        store.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    // Each counter is a per-run average: the sum over three iterations divided by 3.
    const auto runs = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["conversations"] = static_cast<double>(count);
    state.counters["main_thread_ms"] = blocked / runs;
    state.counters["rss_growth_MB"] = grown / runs;
    state.counters["rss_MB"] = rss / runs;
}
// Real time is used because the load finishes through event processing, not only through work on
// this thread.
BENCHMARK(BM_LoadHistory)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The parts of reading one 200-line conversation file.
static void BM_ParseDocument(benchmark::State &state)
{
    // Encoded once outside the loop, so only fromJson is timed.
    const QByteArray data = *HistoryStore::encode(conversation(1, kLines));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(data));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMicrosecond);

static void BM_RecordFromJson(benchmark::State &state)
{
    // Parsed once, so the loop measures only the conversion from object to record.
    const QJsonObject object = QJsonDocument::fromJson(*HistoryStore::encode(conversation(1, kLines))).object();
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionRecord::fromJson(object));
}
BENCHMARK(BM_RecordFromJson)->Unit(benchmark::kMicrosecond);

static void BM_ParseUuid(benchmark::State &state)
{
    // Text produced by UuidText::format, so parse gets the form the same helper writes.
    const QString text = UuidText::format(QUuid::createUuid());
    for (auto _ : state)
        benchmark::DoNotOptimize(UuidText::parse(text));
}
BENCHMARK(BM_ParseUuid);

VORNALIS_QT_BENCHMARK_MAIN();
