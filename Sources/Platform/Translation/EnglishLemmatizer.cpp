/*
 * Builds a table of irregular forms from a tab-separated file and, for a word, collects candidate
 * lemmas: the table's entry first, then stems found by stripping suffixes. Each suffix rule
 * proposes several stems: a "y" for a final "i", an added "e", and an undoubled final consonant. A
 * shared helper drops stems that are too short, unchanged or already found, so the first proposal
 * keeps its place. Results follow the order of the rules: plural, past, ing, superlative,
 * comparative, adverb.
 */
#include "Platform/Translation/EnglishLemmatizer.h"

#include <QFile>

namespace {

using Inflection = EnglishLemmatizer::Inflection;

// Any other name, including an absent third field, gives none; adverb is never read from the file
// and comes only from the "ly" rule.
Inflection inflectionNamed(QByteArrayView kind)
{
    if (kind == "past")
        return Inflection::past;
    if (kind == "ing")
        return Inflection::ing;
    if (kind == "plural")
        return Inflection::plural;
    if (kind == "comparative")
        return Inflection::comparative;
    if (kind == "superlative")
        return Inflection::superlative;
    return Inflection::none;
}

bool isVowel(QChar c)
{
    // Only these five letters count, so "y" is treated as a consonant.
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

} // namespace

EnglishLemmatizer::EnglishLemmatizer(QHash<QString, Lemma> irregular) : m_irregular(std::move(irregular))
{
}

std::shared_ptr<const EnglishLemmatizer> EnglishLemmatizer::load(const QString &path)
{
    QHash<QString, Lemma> irregular;
    QFile file(path);
    // An empty path or a file that cannot be opened leaves the table empty, so only the rules
    // apply.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        for (const QByteArray &line : data.split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split('\t');
            // Lines without a tab have no lemma and are skipped.
            if (fields.size() < 2)
                continue;
            const QString form = QString::fromUtf8(fields[0]);
            // The first lemma listed for a form is its usual one.
            if (!irregular.contains(form))
                irregular.insert(form, Lemma{QString::fromUtf8(fields[1]), inflectionNamed(fields.value(2)), true, {}});
        }
    }
    return std::make_shared<const EnglishLemmatizer>(std::move(irregular));
}

QList<EnglishLemmatizer::Lemma> EnglishLemmatizer::lemmas(const QString &word) const
{
    QList<Lemma> found;
    if (const auto it = m_irregular.constFind(word); it != m_irregular.cend())
        found.append(*it);
    auto add = [&](const QString &stem, Inflection inflection, const QString &needs) {
        // Stems shorter than two letters or equal to the word are dropped, and a stem already
        // found (irregular or by rule) is not added a second time.
        if (stem.size() < 2 || stem == word)
            return;
        for (const Lemma &known : found) {
            if (known.lemma == stem)
                return;
        }
        found.append(Lemma{stem, inflection, false, needs});
    };
    // "stopped" → "stop", "biggest" → "big": a doubled final consonant after a vowel.
    auto undoubled = [](const QString &stem) {
        const qsizetype n = stem.size();
        // For "stopp", n = 5: the last two letters are both 'p', 'p' is not a vowel and 'o' is, so
        // the result is "stop".
        return n >= 3 && stem[n - 1] == stem[n - 2] && !isVowel(stem[n - 1]) && isVowel(stem[n - 3]) ? stem.chopped(1)
                                                                                                     : QString();
    };
    auto byRule = [&](const QString &suffix, Inflection inflection, const QString &needs) {
        // The word must be at least two letters longer than the suffix, so "red" (3 letters,
        // suffix "ed") is never split.
        if (!word.endsWith(suffix) || word.size() <= suffix.size() + 1)
            return;
        const QString stem = word.chopped(suffix.size());
        // Before "ing" the "i" stays, so "skiing" gives "ski" rather than "sky".
        if (stem.endsWith(u'i') && suffix != u"ing")
            add(stem.chopped(1) + u'y', inflection, needs); // "studies", "happier"
        add(stem, inflection, needs);
        // After "s" or "ly", the stem already keeps any final "e", as "makes" and "nicely" show.
        if (suffix != u"s" && suffix != u"ly")
            add(stem + u'e', inflection, needs); // "making", "nicer", "closed"
        add(undoubled(stem), inflection, needs);
    };
    // Words such as "class", "bus" or "basis" are not treated as plurals at all.
    if (!word.endsWith(u"ss") && !word.endsWith(u"us") && !word.endsWith(u"is")) {
        // "es" runs before "s", so "boxes" gives "box" ahead of "boxe", and the "s" rule's "boxe"
        // is dropped as a repeat.
        byRule(QStringLiteral("es"), Inflection::plural, QStringLiteral("nvt"));
        byRule(QStringLiteral("s"), Inflection::plural, QStringLiteral("nvt"));
    }
    byRule(QStringLiteral("ed"), Inflection::past, QStringLiteral("v"));
    byRule(QStringLiteral("ing"), Inflection::ing, QStringLiteral("v"));
    byRule(QStringLiteral("est"), Inflection::superlative, QStringLiteral("a"));
    byRule(QStringLiteral("er"), Inflection::comparative, QStringLiteral("a"));
    byRule(QStringLiteral("ly"), Inflection::adverb, QStringLiteral("a"));
    // "studied" gives "study", "studi" and "studie", all past tense and needing a verb.
    return found;
}
