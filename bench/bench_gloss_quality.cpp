// How much of an everyday sentence the built-in gloss carries over: the share of key content
// words rendered by one of their acceptable Chinese words, and the share of English words left in
// English (names excepted). Two sets: bench/data/gloss-sentences.tsv (meetings, classes, videos,
// small talk), which the sense table and the grammar were checked against, and
// bench/data/gloss-sentences-held-out.tsv, never used for that. VORNALIS_GLOSS_DICTIONARY picks another gloss file;
// VORNALIS_BENCH_VERBOSE=1 prints every gloss and each key word missed.

#include "Platform/Translation/GlossDictionary.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

struct KeyWord {
    QString english;
    QStringList renderings;
};

struct Case {
    QString sentence;
    std::vector<KeyWord> keys;
};

std::vector<Case> loadCases(const char *name)
{
    std::vector<Case> cases;
    QFile file(QStringLiteral(VORNALIS_BENCH_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        Case c{fields.value(0), {}};
        for (const QString &key : fields.value(1).split(u';', Qt::SkipEmptyParts)) {
            const QStringList sides = key.trimmed().split(u'=');
            c.keys.push_back({sides.value(0), sides.value(1).split(u'/', Qt::SkipEmptyParts)});
        }
        cases.push_back(c);
    }
    return cases;
}

// Words written with a capital inside a sentence and not among its key words: names, which a gloss
// rightly leaves as they are.
QStringList namesIn(const Case &c)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    QStringList names;
    bool first = true;
    for (auto it = word.globalMatch(c.sentence); it.hasNext();) {
        const QString w = it.next().captured();
        const bool isKey =
            std::any_of(c.keys.begin(), c.keys.end(), [&](const KeyWord &k) { return k.english == w.toLower(); });
        if (!first && w[0].isUpper() && w != u"I" && !isKey)
            names.append(w.toLower());
        first = false;
    }
    return names;
}

void BM_GlossQuality(benchmark::State &state, const char *set)
{
    const std::vector<Case> cases = loadCases(set);
    const QByteArray chosen = qgetenv("VORNALIS_GLOSS_DICTIONARY");
    const QString path = chosen.isEmpty() ? GlossDictionary::locate() : QString::fromLocal8Bit(chosen);
    if (cases.empty() || path.isEmpty()) {
        state.SkipWithError("needs the sentence set and the built gloss (scripts/setup)");
        return;
    }
    const auto dictionary = GlossDictionary::load(path);
    const bool verbose = qEnvironmentVariableIntValue("VORNALIS_BENCH_VERBOSE") == 1;
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+(?:['-][A-Za-z]+)*"));
    for (auto _ : state) {
        int keys = 0, rendered = 0, words = 0, untranslated = 0;
        for (const Case &c : cases) {
            const QString gloss = dictionary->gloss(c.sentence);
            const QStringList names = namesIn(c);
            for (auto it = latinWord.globalMatch(c.sentence); it.hasNext();)
                words += names.contains(it.next().captured().toLower()) ? 0 : 1;
            for (auto it = latinWord.globalMatch(gloss); it.hasNext();)
                untranslated += names.contains(it.next().captured().toLower()) ? 0 : 1;
            QStringList missed;
            for (const KeyWord &key : c.keys) {
                ++keys;
                if (std::any_of(key.renderings.begin(), key.renderings.end(),
                                [&](const QString &r) { return gloss.contains(r); }))
                    ++rendered;
                else
                    missed.append(key.english);
            }
            if (verbose)
                std::printf("%s\n  %s%s\n", qPrintable(c.sentence), qPrintable(gloss),
                            missed.isEmpty() ? ""
                                             : qPrintable(QStringLiteral("   [missed: ") + missed.join(u", ") + u']'));
        }
        state.counters["sentences"] = static_cast<double>(cases.size());
        state.counters["key_words"] = keys;
        state.counters["rendered_%"] = 100.0 * rendered / std::max(keys, 1);
        state.counters["untranslated_%"] = 100.0 * untranslated / std::max(words, 1);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_GlossQuality, checked, "gloss-sentences.tsv")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlossQuality, held_out, "gloss-sentences-held-out.tsv")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
