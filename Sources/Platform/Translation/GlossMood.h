#pragma once

#include "Platform/Translation/GlossToken.h"

#include <vector>

// Tense and mood where a word carries it in Chinese: "don't …" as a request is 别…, "let's …" is
// 我们…吧, "I'm flying next week" is 要 (a plan, not an action under way), and a past action
// with a result takes 了 ("bought" → 买了).
class GlossMood {
public:
    using Tokens = std::vector<GlossToken>;

    // Before the other rules: the request forms at the start of a clause.
    static void requests(Tokens &clause);
    // After "be" has become 在: 在 before a verb becomes 要 when the clause names a time to come.
    static void plannedFuture(Tokens &clause);
    // 了 after a completed past action in a statement.
    static void completed(Tokens &clause);
    // No 了 on a state to come: "will be closed" → 会关, "is closed" → 关了.
    static void stateToCome(Tokens &clause);
};
