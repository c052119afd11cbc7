/*
 * Times each TranscriptExporter format on one shared 5,000-line record and reports the length of
 * the text produced. The record and a Chinese-locale, UTC exporter are built once at namespace
 * scope, so each benchmark times only the export call that run wraps.
 */
#include "Model/TranscriptExporter.h"

#include <benchmark/benchmark.h>

namespace {

// One long conversation: 5,000 lines, every tenth spoken in Chinese, every
// seventh untranslated.
SessionRecord longConversation()
{
    SessionRecord record;
    record.title = QStringLiteral("长会议");
    record.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Each line starts 4 s after the previous one, so the 5,000 lines span 20,000 s.
    record.duration = 5000 * 4.0;
    record.sourceLabel = QStringLiteral("同时听");
    // Line i has no Chinese when i % 7 == 0 (0, 7, 14, …), is tagged zh when i % 10 == 0, and gets
    // an end time only when i is odd. The exporters therefore meet segments both with and without
    // end times.
    for (int i = 0; i < 5000; ++i) {
        Segment segment;
        segment.english = QStringLiteral("This is line %1 of a fairly ordinary meeting about the budget.").arg(i);
        if (i % 7)
            segment.chinese = QStringLiteral("这是一次关于预算的普通会议的第 %1 句。").arg(i);
        if (i % 10 == 0)
            segment.language = QStringLiteral("zh");
        segment.time = i * 4.0;
        if (i % 2)
            segment.end = i * 4.0 + 3.2;
        record.segments.append(segment);
    }
    return record;
}

const SessionRecord kRecord = longConversation();
const TranscriptExporter kExporter(QLocale(QLocale::Chinese, QLocale::China), QTimeZone::utc());

template <typename Build>
void run(benchmark::State &state, Build build)
{
    // Holds the size of the last build's text; every iteration builds the same text from the same
    // record.
    qsizetype chars = 0;
    for (auto _ : state) {
        const QString text = build();
        chars = text.size();
        // Passing the data to DoNotOptimize keeps the build from being optimised away.
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["chars"] = static_cast<double>(chars);
}

} // namespace

static void BM_Markdown(benchmark::State &state)
{
    run(state, [] { return kExporter.markdown(kRecord); });
}
static void BM_PlainText(benchmark::State &state)
{
    run(state, [] { return kExporter.plainText(kRecord); });
}
static void BM_SrtBilingual(benchmark::State &state)
{
    run(state, [] { return kExporter.srt(kRecord, true); });
}
static void BM_ClipboardText(benchmark::State &state)
{
    run(state, [] { return kExporter.clipboardText(kRecord); });
}

BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrtBilingual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipboardText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
