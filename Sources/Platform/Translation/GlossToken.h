#pragma once

#include "Platform/Translation/EnglishLemmatizer.h"

#include <QString>

#include <algorithm>
#include <initializer_list>

// One piece of a sentence being glossed: a known word or phrase with its Chinese, an unknown word
// kept as said, or punctuation.
struct GlossToken {
    enum class Kind { phrase, unknown, punctuation };

    Kind kind = Kind::phrase;
    QString english; // the entry matched (base form, lower case); the text itself for the others
    QString chinese; // empty: left out
    // Parts of speech of the entry, as letters: n noun, v verb, a adjective, r adverb, t time,
    // s subject pronoun, d determiner, p preposition, c conjunction, x auxiliary, f function
    // word or set phrase, q question word, m number, h title; the grammar adds k (a clock time),
    // o (an ordinal, with m), l (a place phrase, "在车站") and e (a relative clause before its
    // noun, with a: "问问题的").
    QString tags;
    EnglishLemmatizer::Inflection inflection = EnglishLemmatizer::Inflection::none;

    bool is(char16_t tag) const { return kind == Kind::phrase && tags.contains(QChar(tag)); }
    bool isWord(const char *word) const { return kind == Kind::phrase && english == QLatin1String(word); }
    bool isAnyOf(std::initializer_list<const char *> words) const
    {
        return std::any_of(words.begin(), words.end(), [this](const char *word) { return isWord(word); });
    }
    bool isPunctuation() const { return kind == Kind::punctuation; }
    // An article or another word that glosses to nothing.
    bool isSilent() const { return kind == Kind::phrase && chinese.isEmpty(); }
    bool isBe() const { return isAnyOf({"am", "is", "are", "was", "were", "be", "been", "being"}); }
};
