#include "Platform/Translation/GlossClauses.h"

namespace {

using Tokens = GlossClauses::Tokens;

bool isFiller(const GlossToken &token)
{
    return token.isSilent()
           || token.isAnyOf({"so", "okay", "ok", "and", "but", "well", "oh", "um", "uh", "then", "also", "alright",
                             "all right", "hey"});
}

std::size_t nextSpoken(const Tokens &tokens, std::size_t from)
{
    while (from < tokens.size() && tokens[from].isSilent() && !tokens[from].isBe()
           && !tokens[from].isAnyOf({"do", "does", "did"}))
        ++from;
    return from;
}

bool isSubjectLike(const GlossToken &token)
{
    return token.is(u's') || token.kind == GlossToken::Kind::unknown || token.is(u'n') || token.is(u'd')
           || token.isAnyOf(
               {"the", "a", "an", "there", "this", "that", "these", "those", "everyone", "anyone", "someone", "it"});
}

bool isVerbLike(const GlossToken &token)
{
    // "be wrong" (不对) is a verb phrase with its "be"
    return (token.is(u'v') || token.is(u'x') || token.isBe() || token.english.startsWith(QStringLiteral("be "))
            || token.isAnyOf({"do not", "does not", "did not"}))
           && !token.isPunctuation();
}

// Whether tokens [from, end) hold a subject followed by its verb.
bool holdsClause(const Tokens &tokens, std::size_t from)
{
    bool subject = false;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const GlossToken &t = tokens[i];
        if (t.isSilent() && !t.isBe())
            continue;
        if (subject && isVerbLike(t) && !t.is(u's'))
            return true;
        // An adverb or a place after the subject ("the numbers in the table") keeps it.
        subject = t.is(u's') || (t.kind == GlossToken::Kind::unknown) || (t.is(u'n') && !t.is(u'p'))
                  || (subject && (t.is(u'x') || t.is(u'r')));
    }
    return false;
}

} // namespace

std::size_t GlossClauses::opening(const Tokens &clause)
{
    // A dropped "do" is silent; it still opens a question.
    std::size_t start = 0;
    while (start < clause.size() && isFiller(clause[start])
           && !clause[start].isAnyOf({"do", "does", "did", "have", "has", "had"}) && !clause[start].isBe())
        ++start;
    return start;
}

bool GlossClauses::asksQuestion(const Tokens &clause)
{
    const std::size_t start = opening(clause);
    if (start >= clause.size())
        return false;
    const GlossToken &first = clause[start];
    const std::size_t next = nextSpoken(clause, start + 1);
    if (next >= clause.size())
        return false;
    if (first.is(u'q') || first.isWord("when"))
        return isVerbLike(clause[next]) || clause[next].isAnyOf({"do", "does", "did"});
    if (first.is(u'x') || first.isBe() || first.isAnyOf({"do", "does", "did", "have", "has", "had"}))
        return isSubjectLike(clause[next]) && !first.isAnyOf({"let us", "please"});
    return false;
}

namespace {

// Whether a verb phrase or a new clause starts at `at`: "and stir", "and she left", "and don't".
bool opensVerbPhrase(const Tokens &tokens, std::size_t at)
{
    at = nextSpoken(tokens, at);
    if (at >= tokens.size())
        return false;
    const GlossToken &t = tokens[at];
    if (t.is(u's'))
        return holdsClause(tokens, at);
    return (t.kind == GlossToken::Kind::phrase && t.tags.startsWith(u'v')) || t.is(u'x') || t.isAnyOf({"do not"});
}

bool hasVerb(const Tokens &tokens, std::size_t end)
{
    return std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end), [](const GlossToken &t) {
        return (t.is(u'v') && !t.is(u'n')) || t.is(u'x') || t.english.startsWith(QStringLiteral("be "));
    });
}

} // namespace

bool GlossClauses::reports(const GlossToken &token)
{
    return token.isAnyOf({"think",     "thought", "hope",    "believe", "know",   "knew", "guess", "say",
                          "said",      "says",    "feel",    "suppose", "sure",   "mean", "heard", "think that",
                          "said that", "told me", "realize", "realise", "expect", "bet"});
}

namespace {

// Whether a clause with its own subject starts at `at`: "the numbers are wrong", "she left".
bool opensClause(const Tokens &tokens, std::size_t at)
{
    at = nextSpoken(tokens, at);
    return at < tokens.size() && isSubjectLike(tokens[at]) && !tokens[at].is(u'v') && holdsClause(tokens, at);
}

GlossToken chineseOnly(const GlossToken &from, const QString &chinese, const char *tags)
{
    GlossToken token = from;
    token.english = chinese; // done: no English word, so it is not cut again
    token.chinese = chinese;
    token.tags = QLatin1String(tags);
    return token;
}

// "I think the report and the numbers are wrong": an "and" after a verb of thinking or saying,
// with no other verb between, joins the subject of what is thought.
bool joinsWhatIsSaid(const Tokens &clause, std::size_t at)
{
    if (!clause[at].isWord("and"))
        return false;
    for (std::size_t b = at; b-- > 0;) {
        if (GlossClauses::reports(clause[b]))
            return true;
        if (isVerbLike(clause[b]))
            return false;
    }
    return false;
}

// "add the salt and stir" → 加盐，然后搅拌; "he was tired so he went to bed" → 他很累，所以…
std::optional<GlossClauses::Split> coordinated(const Tokens &clause)
{
    for (std::size_t i = 1; i + 1 < clause.size(); ++i) {
        const GlossToken &t = clause[i];
        const bool verbPhrase = t.isAnyOf({"and", "but"}) && opensVerbPhrase(clause, i + 1);
        if (!t.isAnyOf({"and", "but", "so", "because"}) || !hasVerb(clause, i)
            || !(verbPhrase || opensClause(clause, i + 1)) || joinsWhatIsSaid(clause, i))
            continue;
        GlossClauses::Split split;
        split.first.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i));
        const QString link = t.isWord("and")   ? QStringLiteral("然后")
                             : t.isWord("but") ? QStringLiteral("但是")
                             : t.isWord("so")  ? QStringLiteral("所以")
                                               : QStringLiteral("因为");
        split.second.push_back(chineseOnly(t, link, "c"));
        split.second.insert(split.second.end(), clause.begin() + static_cast<std::ptrdiff_t>(i) + 1, clause.end());
        return split;
    }
    return std::nullopt;
}

// "I think the issue is …", "she said that the report is ready": what is thought or said after a
// verb of thinking or saying and its subject; not in a question ("do you think it will rain" keeps
// its 吗 at the end).
std::optional<GlossClauses::Split> reported(const Tokens &clause)
{
    const std::size_t start = GlossClauses::opening(clause);
    if (start >= clause.size() || clause[start].is(u'q') || GlossClauses::asksQuestion(clause))
        return std::nullopt;
    bool subject = false;
    for (std::size_t i = start; i + 1 < clause.size(); ++i) {
        const GlossToken &t = clause[i];
        if (GlossClauses::reports(t) && subject) {
            std::size_t said = i + 1;
            if (clause[said].isWord("that"))
                ++said; // left out: 我觉得我们…
            if (!opensClause(clause, said))
                return std::nullopt;
            GlossClauses::Split split;
            split.first.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            split.second.assign(clause.begin() + static_cast<std::ptrdiff_t>(said), clause.end());
            split.pause = false;
            return split;
        }
        subject = subject || t.is(u's') || t.kind == GlossToken::Kind::unknown || (t.is(u'n') && !t.is(u'p'));
    }
    return std::nullopt;
}

// Whether `token` is a verb of knowing, asking or checking, after which "if" asks yes or no.
bool asksWhether(const GlossToken &token)
{
    return token.isAnyOf({"know",    "ask",      "wonder",       "sure",         "check",    "see",
                          "tell",    "find out", "figure out",   "remember",     "decide",   "doubt",
                          "confirm", "not sure", "let me check", "let me see",   "look",     "test",
                          "find",    "unsure",   "notice",       "know whether", "wondering"});
}

// Whether a clause starts at `at`: a subject and its verb, also "this is", "there is".
bool opensYesOrNo(const Tokens &tokens, std::size_t at)
{
    if (holdsClause(tokens, at))
        return true;
    at = nextSpoken(tokens, at);
    if (at < tokens.size() && tokens[at].english.startsWith(QStringLiteral("there ")))
        return true; // "there is" 有
    const std::size_t verb = nextSpoken(tokens, at + 1);
    return verb < tokens.size() && tokens[at].isAnyOf({"this", "that", "there", "these", "those", "it"})
           && isVerbLike(tokens[verb]);
}

// Whether the "if" at `at` after "tell" or "ask" at `verb` is the condition of one's own request:
// the clause says "you" and so does the request, or the request is said to "you".
bool ownCondition(const Tokens &clause, std::size_t verb, std::size_t at)
{
    const std::size_t subject = nextSpoken(clause, at + 1);
    if (subject >= clause.size() || !clause[subject].isWord("you"))
        return false;
    const std::size_t opening = GlossClauses::opening(clause);
    if (verb <= opening)
        return true; // "tell me if you …", "ask your teacher if you …"
    return std::any_of(clause.begin() + static_cast<std::ptrdiff_t>(opening),
                       clause.begin() + static_cast<std::ptrdiff_t>(verb),
                       [](const GlossToken &t) { return t.isWord("you"); });
}

// "I wonder if the shop is still open" → 我想知道商店是不是还开着; "ask him if he is coming".
std::optional<GlossClauses::Split> whether(const Tokens &clause)
{
    for (std::size_t i = 1; i + 1 < clause.size(); ++i) {
        if (!clause[i].isAnyOf({"if", "whether"}) || !opensYesOrNo(clause, i + 1))
            continue;
        std::size_t verb = i;
        while (verb > 0 && clause[verb - 1].isSilent())
            --verb;
        // the one asked or told: "ask him if", "tell the team if"
        if (verb > 1 && (clause[verb - 1].is(u'n') || clause[verb - 1].kind == GlossToken::Kind::unknown)
            && !clause[verb - 1].is(u'v')) {
            --verb;
            while (verb > 0 && clause[verb - 1].isSilent())
                --verb;
        }
        if (verb == 0 || !asksWhether(clause[verb - 1]))
            continue;
        // "tell me if you need anything", "(you can) ask me if you have questions": a condition.
        if (clause[verb - 1].isAnyOf({"tell", "ask"}) && ownCondition(clause, verb - 1, i))
            continue;
        GlossClauses::Split split;
        split.first.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i));
        if (split.first[verb - 1].isAnyOf({"see", "look"}))
            split.first[verb - 1].chinese = QStringLiteral("看看");
        // 是不是 between the clause's subject and its verb.
        std::size_t at = i + 1;
        bool subject = false;
        for (; at < clause.size(); ++at) {
            const GlossToken &t = clause[at];
            if (subject && isVerbLike(t) && !t.is(u's'))
                break;
            subject = subject || isSubjectLike(t);
        }
        if (at == clause.size())
            at = i + 1; // "if there is …" → 是不是有…
        split.second.assign(clause.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            clause.begin() + static_cast<std::ptrdiff_t>(at));
        split.second.push_back(chineseOnly(clause[i], QString::fromUtf16(GlossClauses::whetherMark), "r"));
        split.second.insert(split.second.end(), clause.begin() + static_cast<std::ptrdiff_t>(at), clause.end());
        split.pause = false;
        split.whether = true;
        return split;
    }
    return std::nullopt;
}

// "call me before you leave" → 你离开之前，打电话我.
std::optional<GlossClauses::Split> timeOrCondition(const Tokens &clause)
{
    for (std::size_t i = 0; i + 1 < clause.size(); ++i) {
        const GlossToken &t = clause[i];
        QString before;
        QString after;
        if (t.isWord("before"))
            after = QStringLiteral("之前");
        else if (t.isWord("after"))
            after = QStringLiteral("之后");
        else if (t.isAnyOf({"when", "while", "whenever"}))
            after = QStringLiteral("的时候");
        else if (t.isWord("until"))
            before = QStringLiteral("直到");
        else if (t.isWord("once"))
            before = QStringLiteral("一旦");
        else if (t.isAnyOf({"if", "in case"}))
            before = t.chinese;
        else
            continue;
        // "when" that opens a question, and a phrase without its own verb, stay.
        if ((i == 0 && t.isWord("when") && GlossClauses::asksQuestion(clause)) || !holdsClause(clause, i + 1))
            continue;
        GlossClauses::Split split;
        if (!before.isEmpty())
            split.first.push_back(chineseOnly(t, before, "c"));
        split.first.insert(split.first.end(), clause.begin() + static_cast<std::ptrdiff_t>(i) + 1, clause.end());
        if (!after.isEmpty())
            split.first.push_back(chineseOnly(t, after, "f"));
        split.second.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i));
        return split;
    }
    return std::nullopt;
}

} // namespace

std::optional<GlossClauses::Split> GlossClauses::split(const Tokens &clause)
{
    if (std::optional<Split> found = coordinated(clause))
        return found;
    if (std::optional<Split> found = reported(clause))
        return found;
    if (std::optional<Split> found = whether(clause))
        return found;
    return timeOrCondition(clause);
}
