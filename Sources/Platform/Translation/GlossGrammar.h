#pragma once

#include "Platform/Translation/GlossToken.h"

#include <vector>

// The few rules that make a word-by-word gloss readable in Chinese: words Chinese does not write
// are dropped ("to" before a verb, "do" in questions, "have" before a participle), "be" becomes
// 在 before -ing, 很 before an adjective or nothing before a place, and a few safe reorderings:
// time words to the front of their clause, "A of B" as "B的A", "please" first, a title after the
// name, the subject before the auxiliary of a question, which ends in 吗.
class GlossGrammar {
public:
    // Rewrites `tokens` (as GlossDictionary::tokens gives them) in place.
    static void arrange(std::vector<GlossToken> &tokens);
    // Joins the Chinese; words kept in English are set apart by spaces from each other.
    static QString render(const std::vector<GlossToken> &tokens);

private:
    static void arrangeClause(std::vector<GlossToken> &clause, bool question);
};
