#include "Platform/Core/DiagnosticsLog.h"

#include <benchmark/benchmark.h>

// One log call: formatting, the system-log mirror and the locked append.
static void BM_LogLine(benchmark::State &state)
{
    DiagnosticsLog log;
    const QString message = QStringLiteral("🔊 [我] 电平 -32.5 dBFS");
    for (auto _ : state)
        log.log(message);
}
BENCHMARK(BM_LogLine)->ThreadRange(1, 8);

BENCHMARK_MAIN();
