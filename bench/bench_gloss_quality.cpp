// How well a reader can follow the built-in gloss of everyday sentences. Two sets:
// bench/data/gloss-sentences.tsv (meetings, classes, videos, small talk), which the tables and the
// grammar were tuned against, and bench/data/gloss-sentences-held-out.tsv, written first and never
// used for that. Lines in lower case without punctuation are as the recogniser emits them; their
// figures are printed again on their own ("…_asr").
//
// Figures per set:
// - chrF: character n-gram F-score against the reference translation (n = 1…6, beta 2,
//   whitespace ignored, statistics summed over the set, the mean F of the orders), in percent.
// - readable_%: share of sentences whose gloss a fluent reader judged readable; misleading_%: share
//   judged to say something else than the English. The verdicts are kept, per sentence and exact
//   gloss, in bench/data/gloss-judgements.tsv; a gloss not judged yet counts in unjudged (and as
//   not readable) until someone reads it and adds its line (VORNALIS_BENCH_JUDGE=1 prints those
//   lines, ready to complete).
// - rendered_%: share of key content words rendered by one of their acceptable Chinese words.
// - untranslated_%: share of English words left in English (capitalised names excepted).
// VORNALIS_GLOSS_DICTIONARY picks another gloss file; VORNALIS_BENCH_VERBOSE=1 prints every gloss.

#include "Platform/Translation/GlossDictionary.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <array>
#include <cstdio>

namespace {

struct KeyWord {
    QString english;
    QStringList renderings;
};

struct Case {
    QString sentence;
    QString reference;
    std::vector<KeyWord> keys;
};

QStringList dataLines(const char *name)
{
    QStringList lines;
    QFile file(QStringLiteral(VORNALIS_BENCH_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    }
    return lines;
}

std::vector<Case> loadCases(const char *name)
{
    std::vector<Case> cases;
    for (const QString &line : dataLines(name)) {
        const QStringList fields = line.split(u'\t');
        Case c{fields.value(0), fields.value(1), {}};
        for (const QString &key : fields.value(2).split(u';', Qt::SkipEmptyParts)) {
            const QStringList sides = key.trimmed().split(u'=');
            c.keys.push_back({sides.value(0), sides.value(1).split(u'/', Qt::SkipEmptyParts)});
        }
        cases.push_back(c);
    }
    return cases;
}

// "sentence<TAB>gloss" → verdict: r readable, u hard to follow, m misleading.
QHash<QString, QChar> loadJudgements()
{
    QHash<QString, QChar> verdicts;
    for (const QString &line : dataLines("gloss-judgements.tsv")) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() >= 3 && !fields[2].isEmpty())
            verdicts.insert(fields[0] + u'\t' + fields[1], fields[2].front());
    }
    return verdicts;
}

// A recogniser line: no capital letter, no punctuation at its end.
bool isRecognised(const QString &sentence)
{
    return sentence == sentence.toLower() && !sentence.isEmpty() && !sentence.back().isPunct();
}

// Character n-gram counts of orders 1…6 for chrF, whitespace removed.
class ChrF {
public:
    static constexpr int order = 6;
    static constexpr double beta = 2.0;

    void add(const QString &hypothesis, const QString &reference)
    {
        const std::u32string hyp = stripped(hypothesis);
        const std::u32string ref = stripped(reference);
        for (int n = 1; n <= order; ++n) {
            const QHash<std::u32string, int> h = grams(hyp, n);
            const QHash<std::u32string, int> r = grams(ref, n);
            Stats &s = m_stats[static_cast<std::size_t>(n - 1)];
            for (auto it = h.cbegin(); it != h.cend(); ++it) {
                s.hyp += it.value();
                s.match += std::min(it.value(), r.value(it.key()));
            }
            for (const int count : r)
                s.ref += count;
        }
    }

    // The mean over the orders present of each order's F-beta, in percent.
    double score() const
    {
        double sum = 0;
        int effective = 0;
        for (const Stats &s : m_stats) {
            if (s.hyp == 0 || s.ref == 0)
                continue;
            ++effective;
            const double precision = static_cast<double>(s.match) / s.hyp;
            const double recall = static_cast<double>(s.match) / s.ref;
            const double denominator = beta * beta * precision + recall;
            if (denominator > 0)
                sum += (1 + beta * beta) * precision * recall / denominator;
        }
        return effective == 0 ? 0 : 100.0 * sum / effective;
    }

private:
    struct Stats {
        long hyp = 0, ref = 0, match = 0;
    };

    static std::u32string stripped(const QString &text)
    {
        std::u32string out;
        for (const char32_t c : text.toUcs4()) {
            if (!QChar::isSpace(c))
                out.push_back(c);
        }
        return out;
    }

    static QHash<std::u32string, int> grams(const std::u32string &text, int n)
    {
        QHash<std::u32string, int> counts;
        for (std::size_t i = 0; i + static_cast<std::size_t>(n) <= text.size(); ++i)
            ++counts[text.substr(i, static_cast<std::size_t>(n))];
        return counts;
    }

    std::array<Stats, order> m_stats{};
};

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

struct Tally {
    ChrF chrF;
    int sentences = 0, readable = 0, misleading = 0, unjudged = 0;
    int keys = 0, rendered = 0, words = 0, untranslated = 0;
};

void report(benchmark::State &state, const Tally &t, const std::string &suffix)
{
    const double n = std::max(t.sentences, 1);
    state.counters["sentences" + suffix] = t.sentences;
    state.counters["chrF" + suffix] = t.chrF.score();
    state.counters["readable_%" + suffix] = 100.0 * t.readable / n;
    state.counters["misleading_%" + suffix] = 100.0 * t.misleading / n;
    state.counters["unjudged" + suffix] = t.unjudged;
    state.counters["rendered_%" + suffix] = 100.0 * t.rendered / std::max(t.keys, 1);
    state.counters["untranslated_%" + suffix] = 100.0 * t.untranslated / std::max(t.words, 1);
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
    const QHash<QString, QChar> verdicts = loadJudgements();
    const bool verbose = qEnvironmentVariableIntValue("VORNALIS_BENCH_VERBOSE") == 1;
    const bool judge = qEnvironmentVariableIntValue("VORNALIS_BENCH_JUDGE") == 1;
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+(?:['-][A-Za-z]+)*"));
    for (auto _ : state) {
        Tally all, recognised;
        for (const Case &c : cases) {
            const QString gloss = dictionary->gloss(c.sentence);
            const QStringList names = namesIn(c);
            for (Tally *t : {&all, isRecognised(c.sentence) ? &recognised : nullptr}) {
                if (!t)
                    continue;
                ++t->sentences;
                t->chrF.add(gloss, c.reference);
                const QChar verdict = verdicts.value(c.sentence + u'\t' + gloss);
                t->readable += verdict == u'r' ? 1 : 0;
                t->misleading += verdict == u'm' ? 1 : 0;
                t->unjudged += verdict.isNull() ? 1 : 0;
                for (auto it = latinWord.globalMatch(c.sentence); it.hasNext();)
                    t->words += names.contains(it.next().captured().toLower()) ? 0 : 1;
                for (auto it = latinWord.globalMatch(gloss); it.hasNext();)
                    t->untranslated += names.contains(it.next().captured().toLower()) ? 0 : 1;
                for (const KeyWord &key : c.keys) {
                    ++t->keys;
                    t->rendered += std::any_of(key.renderings.begin(), key.renderings.end(),
                                               [&](const QString &r) { return gloss.contains(r); })
                                       ? 1
                                       : 0;
                }
            }
            const QChar verdict = verdicts.value(c.sentence + u'\t' + gloss);
            if (judge && verdict.isNull())
                std::printf("%s\t%s\t\n", qPrintable(c.sentence), qPrintable(gloss));
            if (verbose)
                std::printf("%s\n  %s  [%s]\n  %s\n", qPrintable(c.sentence), qPrintable(gloss),
                            verdict.isNull() ? "?" : qPrintable(QString(verdict)), qPrintable(c.reference));
        }
        report(state, all, "");
        report(state, recognised, "_asr");
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_GlossQuality, checked, "gloss-sentences.tsv")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlossQuality, held_out, "gloss-sentences-held-out.tsv")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
