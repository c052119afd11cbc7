#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The base forms (lemmas) an English word form may come from: irregular forms from a list (the
// setup script writes WordNet's exception lists into one), regular suffixes by rule. Immutable
// once built, so any thread may read it.
class EnglishLemmatizer {
public:
    enum class Inflection { none, plural, past, ing, comparative, superlative, adverb };

    struct Lemma {
        QString lemma;
        Inflection inflection = Inflection::none;
        bool irregular = false;
        // The part of speech the lemma must have for the rule to hold (a letter of the gloss's
        // tags: n, v, a); empty when any will do.
        QString needs;
    };

    static constexpr auto fileName = "en-lemmas.tsv";

    // Reads "form<TAB>lemma<TAB>kind" lines; a missing or unreadable file leaves the rules only.
    static std::shared_ptr<const EnglishLemmatizer> load(const QString &path);
    explicit EnglishLemmatizer(QHash<QString, Lemma> irregular = {});

    // Lemmas of a lower-case `word`, irregular ones first, then by rule, most likely first.
    // The word itself is not among them.
    QList<Lemma> lemmas(const QString &word) const;

    qsizetype irregularForms() const { return m_irregular.size(); }

private:
    QHash<QString, Lemma> m_irregular;
};
