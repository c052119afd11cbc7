#include "Platform/Translation/GlossContextSenses.h"

#include <iterator>
#include <optional>

namespace {

using Tokens = GlossContextSenses::Tokens;

enum class Cue {
    subject, // the head noun before the verb: "the program crashed"
    object,  // the head noun after the verb: "catch your name"
    ofNoun,  // the head noun after "of": "the volume of sales"
};

struct Rule {
    const char *word; // the entry as matched, in its base form
    Cue cue;
    const char *heads; // head nouns (base forms) that decide it; "@time" a word of time; empty: any noun
    const char *chinese;
};

// Amounts that rise and fall.
constexpr const char *quantities =
    "price cost sale sales profit number rate temperature revenue income value stock share level figure score "
    "demand unemployment inflation growth spending budget population usage traffic salary wage fee";

// Plain arrays: a table of string literals is cheap for the compiler and the static check.
const Rule rules[] = {
    {"crash", Cue::subject, "car bus truck lorry train bike motorcycle taxi van driver", "撞毁"},
    {"crash", Cue::subject, "plane helicopter drone jet", "坠毁"},
    {"work for", Cue::subject,
     "@time it this that time day date plan idea schedule option slot price deal arrangement morning afternoon "
     "evening night noon weekend week month",
     "对…合适"},
    {"return", Cue::object,
     "value result error list string number data response true false null code object array pointer status id "
     "message",
     "返回"},
    {"return", Cue::object, "", "归还"},
    {"catch", Cue::object, "name word question that what part point number bit", "听清"},
    {"catch", Cue::object, "ball", "接住"},
    {"catch", Cue::object, "cold flu fever virus", "得"},
    {"catch", Cue::object, "thief criminal fish mouse", "抓住"},
    {"number", Cue::ofNoun, "", "数量"},
    {"fall", Cue::subject, quantities, "下降"},
    {"drop", Cue::subject, quantities, "下降"},
    {"grow", Cue::subject, quantities, "增长"},
    {"turn down", Cue::object, "volume music sound tv radio heat heating", "调小"},
    {"volume", Cue::ofNoun, "music sound voice tv radio speaker video noise", "音量"},
    {"volume", Cue::ofNoun, "", "量"},
};

bool isPersonal(const GlossToken &token)
{
    return token.isAnyOf({"me", "you", "him", "her", "us", "them", "it", "that", "this", "what"});
}

// The last word of a piece: "user name" → "name".
QString head(const GlossToken &token)
{
    return token.english.section(u' ', -1);
}

// The head of the subject before the verb at `verb`, past adverbs, auxiliaries and "not".
std::optional<GlossToken> subjectOf(const Tokens &tokens, std::size_t verb)
{
    for (std::size_t b = verb; b-- > 0;) {
        const GlossToken &t = tokens[b];
        if (t.isPunctuation())
            return std::nullopt;
        if (t.isSilent() || t.is(u'r') || t.is(u'x') || t.isBe() || t.isAnyOf({"not", "do", "does", "did"})
            || t.english.endsWith(QStringLiteral(" not")))
            continue;
        if (t.kind == GlossToken::Kind::unknown || t.is(u'n') || t.is(u's') || t.is(u'd') || t.is(u't') || t.is(u'k')
            || t.is(u'm'))
            return t;
        return std::nullopt;
    }
    return std::nullopt;
}

// The head of the noun phrase starting at `from`: past determiners, adjectives, numbers and an
// owner ("your name", "John's name").
std::optional<GlossToken> objectAt(const Tokens &tokens, std::size_t from)
{
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const GlossToken &t = tokens[i];
        const bool owner = i + 1 < tokens.size() && tokens[i + 1].english == u"'s";
        if (t.isPunctuation())
            return std::nullopt;
        if (t.isSilent() || t.english == u"'s" || owner || (t.is(u'd') && !isPersonal(t)) || t.is(u'm')
            || (t.is(u'a') && !t.is(u'n')))
            continue;
        if (t.is(u'n') || t.is(u's') || t.is(u'q') || isPersonal(t))
            return t;
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether `cue` decides the rule at `index` of the table.
bool decides(std::size_t index, const GlossToken &cue)
{
    static const std::vector<QStringList> heads = [] {
        std::vector<QStringList> lists;
        for (const Rule &rule : rules)
            lists.push_back(QString::fromLatin1(rule.heads).split(u' ', Qt::SkipEmptyParts));
        return lists;
    }();
    const QStringList &words = heads[index];
    if (words.isEmpty()) // any noun that is no place: "return it", not "return home"
        return !cue.isAnyOf({"home", "here", "there"}) && !cue.is(u't');
    return words.contains(head(cue)) || (words.contains(QStringLiteral("@time")) && (cue.is(u't') || cue.is(u'k')));
}

std::optional<GlossToken> cueFor(const Tokens &tokens, std::size_t at, Cue cue)
{
    switch (cue) {
    case Cue::subject: return subjectOf(tokens, at);
    case Cue::object: return objectAt(tokens, at + 1);
    case Cue::ofNoun:
        if (at + 1 < tokens.size() && tokens[at + 1].isWord("of"))
            return objectAt(tokens, at + 2);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void GlossContextSenses::choose(Tokens &tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        GlossToken &token = tokens[i];
        if (token.kind != GlossToken::Kind::phrase)
            continue;
        for (std::size_t r = 0; r < std::size(rules); ++r) {
            // a verb's subject or object, a noun's "of": "a car crash" is no car that crashed
            const bool fits = rules[r].cue == Cue::ofNoun ? token.is(u'n') : token.is(u'v');
            if (token.english != QLatin1String(rules[r].word) || !fits)
                continue;
            const std::optional<GlossToken> cue = cueFor(tokens, i, rules[r].cue);
            if (cue && decides(r, *cue)) {
                token.chinese = QString::fromUtf8(rules[r].chinese);
                break;
            }
        }
    }
}

QStringList GlossContextSenses::senses()
{
    QStringList chinese;
    for (const Rule &rule : rules)
        chinese.append(QString::fromUtf8(rule.chinese).remove(u'…'));
    return chinese;
}
