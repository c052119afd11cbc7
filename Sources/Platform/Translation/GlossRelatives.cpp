#include "Platform/Translation/GlossRelatives.h"

#include "Platform/Translation/GlossClauses.h"
#include "Platform/Translation/GlossGrammar.h"

#include <QHash>

namespace {

using Tokens = GlossRelatives::Tokens;

std::size_t nextSpoken(const Tokens &tokens, std::size_t from)
{
    while (from < tokens.size() && tokens[from].isSilent() && !tokens[from].isBe())
        ++from;
    return from;
}

// An auxiliary, "be", or a negated one: "can", "was", "should not".
bool isAuxiliary(const GlossToken &token)
{
    return token.kind == GlossToken::Kind::phrase
           && (token.is(u'x') || token.isBe() || token.english.endsWith(QStringLiteral(" not"))
               || token.isAnyOf({"do", "does", "did"}));
}

bool isVerb(const GlossToken &token)
{
    return isAuxiliary(token)
           || (token.kind == GlossToken::Kind::phrase
               && (token.tags.startsWith(u'v') || token.english.startsWith(QStringLiteral("be "))));
}

// A noun a relative clause may follow: not a pronoun, a time that is a verb, or a name before
// "that" ("told Anna that …" is what was said).
bool takesRelative(const GlossToken &noun, const GlossToken &pronoun)
{
    if (noun.kind == GlossToken::Kind::unknown)
        return pronoun.isWord("who");
    if (noun.isWord("one"))
        return true; // "the one who called
    return noun.kind == GlossToken::Kind::phrase && noun.is(u'n') && !noun.tags.startsWith(u'v') && !noun.is(u's')
           && !noun.is(u'x') && !noun.is(u'p') && !noun.is(u'q') && !noun.is(u'm')
           && !noun.isAnyOf({"me", "you", "him", "her", "us", "them", "it"});
}

// Whether the noun at `noun` is the person told something: "tell the team that we …".
bool toldBefore(const Tokens &tokens, std::size_t noun)
{
    std::size_t b = noun;
    while (b > 0 && (tokens[b - 1].isSilent() || tokens[b - 1].is(u'd') || tokens[b - 1].is(u'a')))
        --b;
    if (b == 0)
        return false;
    const GlossToken &verb = tokens[b - 1];
    return GlossClauses::reports(verb)
           || verb.isAnyOf({"tell", "show", "remind", "warn", "promise", "convince", "inform", "teach", "assure", "ask",
                            "persuade", "write", "email", "explain", "so", "such"});
}

// Past the subject of an object relative ("that I bought", "which the team built").
std::size_t afterSubject(const Tokens &tokens, std::size_t at)
{
    if (at < tokens.size() && tokens[at].is(u's'))
        return at + 1;
    while (at < tokens.size()
           && (tokens[at].isSilent() || tokens[at].is(u'd') || (tokens[at].is(u'a') && !tokens[at].is(u'n'))))
        ++at;
    while (at < tokens.size() && !isVerb(tokens[at])
           && (tokens[at].kind == GlossToken::Kind::unknown || tokens[at].is(u'n')))
        ++at;
    return at;
}

// One past the relative clause whose verb group starts at `at`: it ends at a verb after its
// object or complement (the main clause's), or at a conjunction.
std::size_t clauseEnd(const Tokens &tokens, std::size_t at)
{
    bool verb = false;
    bool mainVerb = false; // past the auxiliaries: "who finish (early) | can leave"
    bool after = false;
    for (; at < tokens.size(); ++at) {
        const GlossToken &t = tokens[at];
        if (t.isPunctuation() || (t.is(u'c') && !t.isWord("to")) || t.isAnyOf({"and", "but", "so", "because"}))
            break;
        if (isVerb(t)) {
            const bool auxiliary = isAuxiliary(t);
            // a second verb straight after the first is the main clause's: "that she left | surprised"
            const bool joined =
                at > 0 && (tokens[at - 1].isWord("to") || t.inflection == EnglishLemmatizer::Inflection::ing);
            if (after || (mainVerb && (auxiliary || !joined)))
                break;
            verb = true;
            mainVerb = mainVerb || !auxiliary;
        } else if (verb && !t.isSilent() && !t.isAnyOf({"to", "not"}) && (mainVerb || !t.is(u'r'))) {
            after = true; // an object or complement; an adverb only after the main verb ("have ever read")
        }
    }
    return at;
}

} // namespace

std::optional<GlossRelatives::Relative> GlossRelatives::find(const Tokens &clause)
{
    for (std::size_t i = 1; i + 1 < clause.size(); ++i) {
        const GlossToken &pronoun = clause[i];
        if (!pronoun.isAnyOf({"who", "which", "that"}) || !takesRelative(clause[i - 1], pronoun))
            continue;
        if (pronoun.isWord("that") && toldBefore(clause, i - 1))
            continue;
        std::size_t verb = nextSpoken(clause, i + 1);
        while (verb < clause.size() && clause[verb].is(u'r') && !isVerb(clause[verb]))
            verb = nextSpoken(clause, verb + 1); // "who always asks"
        if (verb >= clause.size())
            continue;
        if (!isVerb(clause[verb])) {
            // An object relative: a subject, then its verb.
            const std::size_t subject = nextSpoken(clause, i + 1);
            verb = afterSubject(clause, subject);
            if (verb == subject || verb >= clause.size() || !isVerb(clause[verb]))
                continue;
        }
        std::size_t at = i - 1; // the noun; its adjectives and the nouns of a compound go after
        while (at > 0 && clause[at - 1].kind == GlossToken::Kind::phrase
               && ((clause[at - 1].is(u'a') && !clause[at - 1].is(u'd') && !clause[at - 1].is(u'm'))
                   || (clause[at - 1].is(u'n') && !clause[at - 1].is(u'd') && !clause[at - 1].is(u's')
                       && !clause[at - 1].tags.startsWith(u'v'))))
            --at;
        return Relative{at, i, clauseEnd(clause, verb)};
    }
    return std::nullopt;
}

QString GlossRelatives::described(Tokens inner)
{
    for (GlossToken &token : inner) {
        if (token.is(u'v') && token.inflection == EnglishLemmatizer::Inflection::past && token.chinese.endsWith(u'了'))
            token.chinese.chop(1);
    }
    while (!inner.empty() && (inner.back().isSilent() || (inner.back().is(u'p') && !inner.back().is(u'v'))))
        inner.pop_back();
    return GlossGrammar::render(inner);
}

void GlossRelatives::asNoun(GlossToken &noun)
{
    static const QHash<QString, QString> nouns = {
        {QStringLiteral("someone"), QStringLiteral("人")},
        {QStringLiteral("somebody"), QStringLiteral("人")},
        {QStringLiteral("anyone"), QStringLiteral("任何人")},
        {QStringLiteral("anybody"), QStringLiteral("任何人")},
        {QStringLiteral("everyone"), QStringLiteral("所有人")},
        {QStringLiteral("everybody"), QStringLiteral("所有人")},
        {QStringLiteral("something"), QStringLiteral("东西")},
        {QStringLiteral("anything"), QStringLiteral("任何东西")},
        {QStringLiteral("everything"), QStringLiteral("一切")},
        {QStringLiteral("one"), QStringLiteral("那个")},
    };
    noun.chinese = nouns.value(noun.english, noun.chinese);
}

GlossToken GlossRelatives::modifier(const Tokens &clause, const Relative &relative, const QString &chinese)
{
    GlossToken token = clause[relative.pronoun];
    QStringList english;
    for (std::size_t i = relative.pronoun; i < relative.end; ++i)
        english.append(clause[i].english);
    token.english = english.join(u' ');
    token.chinese = chinese + u'的';
    token.tags = QStringLiteral("ae"); // before its noun like an adjective, but no 很 after "be"
    return token;
}
