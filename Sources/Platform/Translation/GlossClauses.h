#pragma once

#include "Platform/Translation/GlossToken.h"

#include <optional>
#include <vector>

// How the clauses of a glossed sentence stand: whether a line without a question mark (the
// recogniser never writes one) asks something, and where one clause ends and the next begins.
// Chinese puts "before the meeting begins" (会议开始之前), "when you leave" (你离开的时候) and
// "if you have questions" (如果你有问题) in front of the clause they belong to. Each part of a
// split is arranged on its own, so nothing the grammar moves crosses from one clause into another.
class GlossClauses {
public:
    using Tokens = std::vector<GlossToken>;

    struct Split {
        Tokens first; // a clause of time or condition, its conjunction already in Chinese: 之前, 的时候, 如果 …
        Tokens second;
        bool pause = true; // a comma between them; none before what is said or thought
        // The second part is a yes-or-no clause after a verb of knowing or asking ("do you know |
        // if the shop is open"): a question is asked by the first part, its 吗 at the very end.
        bool whether = false;
    };

    // The piece put after the subject of a yes-or-no clause.
    static constexpr auto whetherMark = u"是不是";

    // A line that opens with an auxiliary and its subject ("can you …", "is there …") or with a
    // question word and an auxiliary or verb ("what time does …", "who won …"), after a filler
    // such as "so" or "okay".
    static bool asksQuestion(const Tokens &clause);
    // Where the clause proper starts, after fillers ("so", "okay", "well") and silent words.
    static std::size_t opening(const Tokens &clause);
    // Cuts `clause` in two, trying in turn: at "and", "but", "so" or "because" before a clause of
    // its own or a second verb phrase ("he was tired so he went to bed"); after a verb of thinking
    // or saying and its subject, before what is thought or said ("I think | the issue is …"); at
    // "if" after a verb of knowing, asking or checking ("I wonder | if the shop is open"), the
    // yes-or-no clause second with 是不是 after its subject; at a conjunction of time or condition
    // that opens a clause with its own subject and verb, that clause first. Nothing when there is
    // none ("before the meeting" is a phrase, not a clause).
    static std::optional<Split> split(const Tokens &clause);
    // Whether `token` is a verb of thinking or saying, which a clause of its own may follow.
    static bool reports(const GlossToken &token);
};
