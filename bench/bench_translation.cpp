#include "../Tests/Support/LoopbackHttpServer.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Translation/DictionaryTranslationEngine.h"
#include "Platform/Translation/GlossDictionary.h"
#include "Platform/Translation/TranslationServerEngine.h"
#include "QtBenchmarkMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Resident memory of this process in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE));
}

QString glossPath(benchmark::State &state)
{
    QString path = GlossDictionary::locate();
    if (path.isEmpty())
        state.SkipWithError("gloss not built: run scripts/setup");
    return path;
}

const QStringList sentences = {
    QStringLiteral("We need to increase the budget for next year."),
    QStringLiteral("Our engineers will review the software design tomorrow."),
    QStringLiteral("The meeting with the customer went really well, thank you."),
    QStringLiteral("I don't think the company's market share is growing this quarter."),
    QStringLiteral("Can you explain how the new feature works for our users?"),
};

} // namespace

// Reading the built gloss file into memory; the counter is the resident memory it adds once the
// reading's scratch is freed and handed back, as a conversation that loads it keeps it.
static void BM_GlossLoad(benchmark::State &state)
{
    const QString path = glossPath(state);
    if (path.isEmpty())
        return;
    // Memory of the first load, kept alive, before freed pages can be reused.
    FreedMemory::release();
    const double before = residentBytes();
    const auto first = GlossDictionary::load(path);
    FreedMemory::release();
    const double added = residentBytes() - before;
    for (auto _ : state) {
        auto dictionary = GlossDictionary::load(path);
        benchmark::DoNotOptimize(dictionary);
    }
    state.counters["entries"] = static_cast<double>(first->size());
    state.counters["resident_MiB"] = added / (1024.0 * 1024.0);
}
BENCHMARK(BM_GlossLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Lines through the dictionary engine, once loaded.
static void BM_GlossLines(benchmark::State &state)
{
    const QString path = glossPath(state);
    if (path.isEmpty())
        return;
    DictionaryTranslationEngine engine(path);
    QCoro::waitFor(engine.prepare());
    qsizetype i = 0;
    for (auto _ : state) {
        QString chinese = QCoro::waitFor(engine.translate(sentences[i++ % sentences.size()]));
        benchmark::DoNotOptimize(chinese);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlossLines)->Unit(benchmark::kMicrosecond);

// One chat-completions request and answer through a server on a loopback port.
static void BM_ServerRoundTrip(benchmark::State &state)
{
    LoopbackHttpServer server;
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), QStringLiteral("我们需要增加明年的预算。")}};
    const QByteArray answer =
        QJsonDocument(
            QJsonObject{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}})
            .toJson();
    server.handler = [&](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response{200, answer}; };
    TranslationServerEngine::Options options;
    options.url = server.url(QStringLiteral("/v1"));
    TranslationServerEngine engine(options);
    for (auto _ : state) {
        QString chinese = QCoro::waitFor(engine.translate(sentences.first()));
        benchmark::DoNotOptimize(chinese);
    }
}
BENCHMARK(BM_ServerRoundTrip)->Unit(benchmark::kMicrosecond);

VORNALIS_QT_BENCHMARK_MAIN()
