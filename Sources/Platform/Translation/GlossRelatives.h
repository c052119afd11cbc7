#pragma once

#include "Platform/Translation/GlossToken.h"

#include <optional>
#include <vector>

// Relative clauses: Chinese says "the student who asked the question" as 问问题的学生, the clause
// with 的 before its noun, where a word-by-word gloss would read "who" as the question word 谁.
class GlossRelatives {
public:
    using Tokens = std::vector<GlossToken>;

    struct Relative {
        std::size_t modifierAt; // where the clause goes: before the noun and its adjectives
        std::size_t pronoun;    // "who", "which" or "that", right after the noun
        std::size_t end;        // one past the clause: at the main verb, a conjunction or the end
    };

    // The first relative clause of `clause`: "who", "which" or "that" after a noun, followed by a
    // verb ("who asked") or by a subject and its verb ("that I bought").
    static std::optional<Relative> find(const Tokens &clause);
    // The Chinese of a relative clause arranged on its own, as it describes a noun: no 了 after
    // its verbs (我昨天买的书) and no preposition left at its end ("the person I told you about"
    // → 我告诉你的人).
    static QString described(Tokens inner);
    // A pronoun such as "someone" said as the noun a clause describes: 会说法语的人, not …的有人.
    static void asNoun(GlossToken &noun);
    // The piece that stands before the noun for a relative clause glossed as `chinese`.
    static GlossToken modifier(const Tokens &clause, const Relative &relative, const QString &chinese);
};
