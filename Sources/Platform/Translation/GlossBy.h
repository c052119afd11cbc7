#pragma once

#include "Platform/Translation/GlossToken.h"

#include <vector>

// What "by" says besides 由: after a verb of change it names the amount ("rose by 8 percent" →
// 上涨了8%), and before a time it is the deadline, after the whole time phrase ("by Friday
// afternoon" → 周五下午之前).
class GlossBy {
public:
    using Tokens = std::vector<GlossToken>;

    // "grew by five people" → 增加了五个人: "by" says nothing, and a past change takes 了.
    static void amountOfChange(Tokens &clause);
    // "by" and the time words after it become one time piece ending in 之前.
    static void deadline(Tokens &clause);
};
