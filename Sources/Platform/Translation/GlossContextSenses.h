#pragma once

#include "Platform/Translation/GlossToken.h"

#include <QStringList>

#include <vector>

// Senses of everyday words that the words around them decide: a program that "crashed" (崩溃)
// against a car that did (撞车), a time that "works for" someone (对…合适) against a person who
// works for a company, a name one did not "catch" (听清), a function that "returns" a value
// (返回). Each rule names the word, where its cue stands (its subject, its object, or the noun
// after "of") and the head nouns that decide it; where none does, the everyday table's sense
// stays.
class GlossContextSenses {
public:
    using Tokens = std::vector<GlossToken>;

    // Gives each word its sense from the words around it, in place.
    static void choose(Tokens &tokens);
    // Every Chinese sense the rules may give, for the check that each is in everyday use.
    static QStringList senses();
};
