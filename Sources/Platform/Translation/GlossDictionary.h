#pragma once

#include "Platform/Translation/EnglishLemmatizer.h"
#include "Platform/Translation/GlossSenseTable.h"
#include "Platform/Translation/GlossToken.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The English-to-Chinese gloss of the built-in engine: English words and phrases to Chinese, as
// the setup script builds it from this project's table of everyday senses, CC-CEDICT and word
// frequencies. Glossing takes the longest known phrase first, looks inflected words up by their
// lemma, picks a noun or verb sense from the word before, then lets GlossGrammar drop the words
// Chinese does not write and make a few safe reorderings. It is a gloss, not a translation.
// Immutable once loaded, so any thread may read it.
class GlossDictionary {
public:
    struct Sense {
        QString chinese;
        QString tags;          // parts of speech, as in GlossToken
        bool reviewed = false; // from the everyday table: wins over the dictionary's guess
    };

    static constexpr auto fileName = "en-zh-gloss.tsv";

    // Reads a gloss file ("english<TAB>chinese[<TAB>tags[<TAB>*]]" lines, "*" marking a reviewed
    // sense, "#" comments) and the lemma list beside it, if any; throws TranslationError.
    static std::shared_ptr<const GlossDictionary> load(const QString &path);
    // Reads the everyday-sense table alone ("english<TAB>chinese<TAB>tags", every line reviewed).
    static QHash<QString, QList<Sense>> readSenses(const QString &path, bool reviewed);
    GlossDictionary(const QHash<QString, QList<Sense>> &entries, std::shared_ptr<const EnglishLemmatizer> lemmatizer);
    // One unreviewed, untagged sense per entry; tests use small ones.
    explicit GlossDictionary(QHash<QString, QString> entries);

    QString gloss(const QString &english) const;
    // The pieces gloss() joins, before grammar.
    std::vector<GlossToken> tokens(const QString &english) const;

    qsizetype size() const { return m_senses.size(); }
    int longestPhrase() const { return m_longestPhrase; }

    // The gloss beside an installed executable, else the one the setup script left in the source
    // tree (see DataFileLocator). Empty when none exists.
    static QString locate();

private:
    enum class Prefer { any, verb, noun };
    struct Match {
        GlossSenseTable::Sense sense;
        EnglishLemmatizer::Inflection inflection = EnglishLemmatizer::Inflection::none;
        QString key; // the entry: the phrase in the form found
    };

    std::optional<Match> lookup(const QStringList &words, qsizetype from, qsizetype count, Prefer prefer) const;
    // The longest phrase known at `from` and the words it takes (none: nullopt and 0).
    std::pair<std::optional<Match>, qsizetype> longestMatch(const QStringList &words, qsizetype from,
                                                            Prefer prefer) const;
    void glossRun(const QStringList &words, const QStringList &shown, std::vector<GlossToken> &tokens) const;
    static Prefer preferenceAfter(const std::vector<GlossToken> &tokens);
    // Whether the word `shown` after a title (the last of `tokens`) is a name: "Dr Lee", not "the
    // professor said".
    bool isNameAfterTitle(const std::vector<GlossToken> &tokens, const QString &shown) const;
    // A phrasal verb with its object inside starting at `from` ("turn it down"), with the index
    // one past it, when it spans more than `covered` words.
    std::optional<std::pair<GlossToken, qsizetype>> separablePhrase(const QStringList &words, const QStringList &shown,
                                                                    qsizetype from, qsizetype covered) const;
    // The parts of speech of the reviewed senses of a single word (or of its lemmas).
    QString reviewedTags(const QString &word) const;
    // Whether a dictionary phrase of several words should give way to its words: it holds a
    // grammar word ("the answer", "lives in") or only words of the everyday table ("good doctor").
    bool yieldsToWords(const QStringList &phrase) const;

    GlossDictionary(GlossSenseTable senses, std::shared_ptr<const EnglishLemmatizer> lemmatizer);
    // Whether the first sense of `key` is a reviewed one.
    bool startsReviewed(QStringView key) const;

    GlossSenseTable m_senses;
    std::shared_ptr<const EnglishLemmatizer> m_lemmatizer;
    int m_longestPhrase = 1;
};
