#pragma once

#include "Platform/Translation/GlossToken.h"

#include <optional>
#include <vector>

// How the clauses of a glossed sentence stand: whether a line without a question mark (the
// recogniser never writes one) asks something, and where a clause of time or condition goes.
// Chinese puts "before the meeting begins" (会议开始之前), "when you leave" (你离开的时候) and
// "if you have questions" (如果你有问题) in front of the clause they belong to.
class GlossClauses {
public:
    using Tokens = std::vector<GlossToken>;

    struct Split {
        Tokens subordinate; // its conjunction already in Chinese: 之前, 的时候, 如果 …
        Tokens main;
    };

    // A line that opens with an auxiliary and its subject ("can you …", "is there …") or with a
    // question word and an auxiliary or verb ("what time does …", "who won …"), after a filler
    // such as "so" or "okay".
    static bool asksQuestion(const Tokens &clause);
    // Where the clause proper starts, after fillers ("so", "okay", "well") and silent words.
    static std::size_t opening(const Tokens &clause);
    // Cuts `clause` at a conjunction of time or condition that opens a clause with its own subject
    // and verb; nothing when there is none ("before the meeting" is a phrase, not a clause).
    static std::optional<Split> split(const Tokens &clause);
};
