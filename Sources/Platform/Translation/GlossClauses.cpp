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
    return (token.is(u'v') || token.is(u'x') || token.isBe()) && !token.isPunctuation();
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
        subject = t.is(u's') || (t.kind == GlossToken::Kind::unknown) || (t.is(u'n') && !t.is(u'p'))
                  || (subject && t.is(u'x'));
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
    return std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end),
                       [](const GlossToken &t) { return (t.is(u'v') && !t.is(u'n')) || t.is(u'x'); });
}

} // namespace

std::optional<GlossClauses::Split> GlossClauses::split(const Tokens &clause)
{
    for (std::size_t i = 0; i + 1 < clause.size(); ++i) {
        const GlossToken &t = clause[i];
        // "add the salt and stir" → 加盐，然后搅拌: two verb phrases, each arranged on its own.
        if (i > 0 && t.isAnyOf({"and", "but"}) && opensVerbPhrase(clause, i + 1) && hasVerb(clause, i)) {
            Split split;
            split.subordinate.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i));
            GlossToken link = t;
            link.chinese = t.isWord("and") ? QStringLiteral("然后") : QStringLiteral("但是");
            link.english = link.chinese;
            link.tags = QStringLiteral("c");
            split.main.push_back(link);
            split.main.insert(split.main.end(), clause.begin() + static_cast<std::ptrdiff_t>(i) + 1, clause.end());
            return split;
        }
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
        if ((i == 0 && t.isWord("when") && asksQuestion(clause)) || !holdsClause(clause, i + 1))
            continue;
        Split split;
        if (!before.isEmpty()) {
            GlossToken opening = t;
            opening.english = before; // done: no English word, so it is not cut again
            opening.chinese = before;
            opening.tags = QStringLiteral("c");
            split.subordinate.push_back(opening);
        }
        split.subordinate.insert(split.subordinate.end(), clause.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 clause.end());
        if (!after.isEmpty()) {
            GlossToken closing = t;
            closing.english = after;
            closing.chinese = after;
            closing.tags = QStringLiteral("f");
            split.subordinate.push_back(closing);
        }
        split.main.assign(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i));
        return split;
    }
    return std::nullopt;
}
