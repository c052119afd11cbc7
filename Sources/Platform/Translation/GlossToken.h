#pragma once

#include "Platform/Translation/EnglishLemmatizer.h"

#include <QString>

// One piece of a sentence being glossed: a known word or phrase with its Chinese, an unknown word
// kept as said, or punctuation.
struct GlossToken {
    enum class Kind { phrase, unknown, punctuation };

    Kind kind = Kind::phrase;
    QString english; // the entry matched (base form, lower case); the text itself for the others
    QString chinese; // empty: left out
    // Parts of speech of the entry, as letters: n noun, v verb, a adjective, r adverb, t time,
    // s subject pronoun, d determiner, p preposition, c conjunction, x auxiliary, f function
    // word or set phrase, q question word, m number, h title.
    QString tags;
    EnglishLemmatizer::Inflection inflection = EnglishLemmatizer::Inflection::none;

    bool is(char16_t tag) const { return kind == Kind::phrase && tags.contains(QChar(tag)); }
    bool isWord(const char *word) const { return kind == Kind::phrase && english == QLatin1String(word); }
    bool isPunctuation() const { return kind == Kind::punctuation; }
};
