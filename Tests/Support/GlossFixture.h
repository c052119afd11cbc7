#pragma once

// The gloss tests' dictionary: this project's tables of everyday senses and phrasal verbs
// (data/gloss/) with a few of the unreviewed senses the dictionary build would add, several of
// them the wrong everyday sense on purpose, and a small list of irregular forms.

#include "Platform/Translation/EnglishLemmatizer.h"
#include "Platform/Translation/GlossDictionary.h"

#include <QDir>
#include <QFileInfo>

namespace GlossFixture {

inline QString everydaySensesPath()
{
    QDir dir(qEnvironmentVariable("VORNALIS_SOURCE_DIR"));
    return dir.filePath(QStringLiteral("data/gloss/everyday-senses.tsv"));
}

inline QString phrasalVerbsPath()
{
    QDir dir(qEnvironmentVariable("VORNALIS_SOURCE_DIR"));
    return dir.filePath(QStringLiteral("data/gloss/phrasal-verbs.tsv"));
}

inline std::shared_ptr<const EnglishLemmatizer> lemmatizer()
{
    using I = EnglishLemmatizer::Inflection;
    QHash<QString, EnglishLemmatizer::Lemma> irregular;
    const auto add = [&](const char *form, const char *lemma, I kind) {
        irregular.insert(QString::fromLatin1(form),
                         EnglishLemmatizer::Lemma{QString::fromLatin1(lemma), kind, true, {}});
    };
    add("made", "make", I::past);
    add("lost", "lose", I::past);
    add("taught", "teach", I::past);
    add("seen", "see", I::past);
    add("went", "go", I::past);
    add("ran", "run", I::past);
    add("put", "put", I::past);
    add("bought", "buy", I::past);
    add("gave", "give", I::past);
    add("children", "child", I::plural);
    add("lives", "life", I::plural);
    add("better", "good", I::comparative);
    add("said", "say", I::past);
    return std::make_shared<const EnglishLemmatizer>(irregular);
}

// Empty when the table is missing.
inline std::shared_ptr<const GlossDictionary> dictionary()
{
    QHash<QString, QList<GlossDictionary::Sense>> entries = GlossDictionary::readSenses(everydaySensesPath(), true);
    if (entries.isEmpty())
        return nullptr;
    // The phrasal table as the setup script writes it: the everyday table wins a phrase both hold.
    const QHash<QString, QList<GlossDictionary::Sense>> phrasal = GlossDictionary::readSenses(phrasalVerbsPath(), true);
    for (auto it = phrasal.cbegin(); it != phrasal.cend(); ++it) {
        if (!entries.contains(it.key()))
            entries.insert(it.key(), {it->front()});
    }
    const QList<std::pair<const char *, const char *>> unreviewed = {
        {"mr", "混合现实"},      {"train", "训练"},       {"minutes", "纪要"},    {"keys", "重点"},
        {"lost", "失传"},        {"drink", "喝酒"},       {"clubs", "党"},        {"engineer", "工程师"},
        {"forest", "森林"},      {"better than", "强似"}, {"the answer", "回答"}, {"swimmer", "游泳者"},
        {"good doctor", "良医"}, {"tokyo", "东京"},       {"dollar", "一块"},     {"memory", "印象"},
        {"bug", "虫子"},
    };
    for (const auto &[english, chinese] : unreviewed)
        entries[QString::fromLatin1(english)].append(
            GlossDictionary::Sense{QString::fromUtf8(chinese), QStringLiteral("n"), false});
    return std::make_shared<const GlossDictionary>(std::move(entries), lemmatizer());
}

} // namespace GlossFixture

// Declares `dictionary`, the fixture's, or fails the test when the table is missing.
#define GLOSS_FIXTURE_DICTIONARY(dictionary)                                                                           \
    const auto dictionary = GlossFixture::dictionary();                                                                \
    if (!(dictionary))                                                                                                 \
        QFAIL(qPrintable(QStringLiteral("missing ") + GlossFixture::everydaySensesPath()));
