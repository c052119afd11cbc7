#include "Platform/Translation/GlossGrammar.h"

#include "Platform/Translation/GlossBy.h"
#include "Platform/Translation/GlossClauses.h"
#include "Platform/Translation/GlossMood.h"
#include "Platform/Translation/GlossRelatives.h"
#include "Platform/Translation/MeasureWords.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

using Inflection = EnglishLemmatizer::Inflection;
using Tokens = std::vector<GlossToken>;

bool isAnyOf(const GlossToken &token, std::initializer_list<const char *> words)
{
    return token.isAnyOf(words);
}

bool isBe(const GlossToken &token)
{
    return token.isBe();
}

bool isHave(const GlossToken &token)
{
    return isAnyOf(token, {"have", "has", "had"});
}

bool isDo(const GlossToken &token)
{
    return isAnyOf(token, {"do", "does", "did"});
}

bool isSilent(const GlossToken &token)
{
    return token.isSilent();
}

bool isVerbForm(const GlossToken &token)
{
    return token.is(u'v') && !token.is(u'x');
}

bool isParticiple(const GlossToken &token)
{
    return isVerbForm(token) && token.inflection == Inflection::past;
}

bool isObjectPronoun(const GlossToken &token)
{
    return isAnyOf(token, {"me", "you", "him", "her", "us", "them", "it"});
}

// A noun-like piece: a noun of the gloss, or a word kept in English (a name).
bool isNounLike(const GlossToken &token)
{
    return token.kind == GlossToken::Kind::unknown
           || (token.is(u'n') && !token.is(u's') && !token.is(u'x') && !token.is(u'p') && !token.is(u'q'));
}

// The next token at or after `from` that says something.
std::size_t nextSpoken(const Tokens &tokens, std::size_t from)
{
    while (from < tokens.size() && isSilent(tokens[from]) && !isBe(tokens[from]))
        ++from;
    return from;
}

void drop(Tokens &tokens, std::size_t at)
{
    tokens[at].chinese.clear();
    tokens[at].tags = QStringLiteral("f");
}

void setChinese(GlossToken &token, const QString &chinese)
{
    token.chinese = chinese;
}

std::size_t subjectEnd(const Tokens &tokens, std::size_t begin);

// "do" before its subject and the verb it carries is the auxiliary ("did you finish it", "what do
// you think"); before a subject with no verb after it, or after its subject, it is the verb
// itself ("I did it", "what do you usually do").
bool auxiliaryDo(const Tokens &tokens, std::size_t at, bool question)
{
    const std::size_t next = nextSpoken(tokens, at + 1);
    const std::size_t subjectStop = subjectEnd(tokens, next);
    if (subjectStop > next) {
        return std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(subjectStop), tokens.end(),
                           [](const GlossToken &t) { return t.is(u'v') || t.is(u'x') || isBe(t); });
    }
    if (!question)
        return false;
    // In a question: only where an auxiliary stands, at its start or after its question word.
    std::size_t before = at;
    while (before > 0 && isSilent(tokens[before - 1]))
        --before;
    return before == 0 || tokens[before - 1].is(u'q') || tokens[before - 1].is(u'c')
           || tokens[before - 1].isWord("when");
}

// "have finished" → 完成了, "have been to" → 去过, "have been working" → 一直 … 在工作.
void auxiliaries(Tokens &tokens, bool question)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        GlossToken &token = tokens[i];
        const std::size_t next = nextSpoken(tokens, i + 1);
        const bool hasNext = next < tokens.size();
        if (isAnyOf(token, {"do not", "does not", "did not"}) && hasNext && isHave(tokens[next])) {
            setChinese(token, QStringLiteral("没有"));
            drop(tokens, next);
        } else if (isDo(token) && hasNext && auxiliaryDo(tokens, i, question)) {
            drop(tokens, i); // "do you", "what did she say"
        } else if (isDo(token)) {
            token.tags = QStringLiteral("v"); // "what do you usually do", "I did it": the verb itself
        } else if ((isHave(token) || (token.isWord("is") && hasNext && tokens[next].isWord("been"))) && hasNext) {
            std::size_t verb = next;
            // "have you seen", "have already finished"
            while (verb < tokens.size() && (tokens[verb].is(u'r') || (question && tokens[verb].is(u's'))))
                verb = nextSpoken(tokens, verb + 1);
            if (verb < tokens.size() && tokens[verb].isWord("been")) {
                drop(tokens, i);
                const std::size_t after = nextSpoken(tokens, verb + 1);
                if (after < tokens.size() && tokens[after].isWord("to")) {
                    setChinese(tokens[verb], QStringLiteral("去过"));
                    tokens[verb].tags = QStringLiteral("v");
                    drop(tokens, after);
                } else if (after < tokens.size() && tokens[after].inflection == Inflection::ing) {
                    setChinese(tokens[verb], QStringLiteral("一直"));
                    tokens[verb].tags = QStringLiteral("r");
                }
            } else if (verb < tokens.size() && isParticiple(tokens[verb])) {
                drop(tokens, i);
                if (!question)
                    tokens[verb].chinese += QStringLiteral("了");
                else
                    tokens[verb].chinese += QStringLiteral("过");
            }
        }
    }
}

// Adverbs of degree a Chinese adjective may already carry (很棒, 非常好, 更快).
const QStringList &degreeAdverbs()
{
    static const QStringList adverbs = {QStringLiteral("很"),   QStringLiteral("非常"), QStringLiteral("太"),
                                        QStringLiteral("真"),   QStringLiteral("挺"),   QStringLiteral("特别"),
                                        QStringLiteral("十分"), QStringLiteral("更"),   QStringLiteral("最"),
                                        QStringLiteral("有点"), QStringLiteral("比较"), QStringLiteral("相当")};
    return adverbs;
}

bool startsWithDegree(const GlossToken &token)
{
    return std::any_of(degreeAdverbs().begin(), degreeAdverbs().end(),
                       [&](const QString &adverb) { return token.chinese.startsWith(adverb); });
}

// "very great" → 非常棒, not 非常很棒: one adverb of degree before an adjective.
void degreeOnce(Tokens &tokens)
{
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const std::size_t next = nextSpoken(tokens, i + 1);
        if (next >= tokens.size() || !degreeAdverbs().contains(tokens[i].chinese)
            || !tokens[next].chinese.startsWith(u'很') || tokens[next].chinese.size() < 2)
            continue;
        tokens[next].chinese.remove(0, 1);
    }
}

// "is working" → 在工作, "is ready" → 很准备好, "is very good" → 很好, "is in the office" → 在办公室.
// NOLINTBEGIN(bugprone-branch-clone): ordered rules; one applies only when none before it did
void be(Tokens &tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isBe(tokens[i]) || !tokens[i].is(u'x'))
            continue;
        const std::size_t next = nextSpoken(tokens, i + 1);
        if (next >= tokens.size() || (next > i + 1 && !tokens[i].isWord("been")))
            continue; // "is the oldest", "is a teacher": 是
        const GlossToken &after = tokens[next];
        if (after.isWord("with") && i > 0 && isAnyOf(tokens[i - 1], {"problem", "issue", "trouble"})) {
            // "the problem is with the printer" → 问题出在打印机上
            drop(tokens, i);
            setChinese(tokens[next], QStringLiteral("出在…上"));
            continue;
        }
        if (after.isWord("going") || after.isWord("go")) {
            // "are going to meet" → 要见面
            const std::size_t to = nextSpoken(tokens, next + 1);
            const std::size_t verb = nextSpoken(tokens, to + 1);
            if (to < tokens.size() && tokens[to].isWord("to") && verb < tokens.size()
                && (isVerbForm(tokens[verb]) || isBe(tokens[verb]))) {
                drop(tokens, i);
                setChinese(tokens[next], QStringLiteral("要"));
                drop(tokens, to);
                continue;
            }
        }
        static const QStringList sameForm = {QStringLiteral("put"), QStringLiteral("set"), QStringLiteral("cut"),
                                             QStringLiteral("shut"), QStringLiteral("let")};
        if (isVerbForm(after) && after.inflection == Inflection::ing) {
            setChinese(tokens[i], QStringLiteral("在"));
            if (i > 0 && tokens[i - 1].isWord("it") && isAnyOf(after, {"rain", "snow"}))
                tokens[i - 1].chinese.clear(); // "it is raining" → 在下雨
        } else if (isVerbForm(after) && after.english.contains(u' ')
                   && sameForm.contains(after.english.section(u' ', 0, 0)))
            drop(tokens, i); // "was put off": a passive
        else if (isAnyOf(after, {"in", "at", "on", "near", "from"})
                 || (isVerbForm(after) && after.inflection == Inflection::past))
            drop(tokens, i);
        else if (isAnyOf(after, {"here", "there", "home"}))
            setChinese(tokens[i], QStringLiteral("在"));
        else if (after.is(u'r') || after.is(u'f') || after.is(u't'))
            drop(tokens, i); // "is very good", "is not", "is tomorrow"
        else if ((after.is(u'a') && !after.is(u'n') && !after.is(u'e')) || after.inflection == Inflection::comparative
                 || after.inflection == Inflection::superlative)
            // 很 only before a plain adjective: not before 很棒 or 更快
            setChinese(tokens[i], after.inflection == Inflection::none && !startsWithDegree(after)
                                      ? QStringLiteral("很")
                                      : QString());
        else if (tokens[i].isWord("been"))
            drop(tokens, i);
    }
}
// NOLINTEND(bugprone-branch-clone)

// "faster" → 更快, "oldest" → 最老.
void degrees(Tokens &tokens)
{
    for (GlossToken &token : tokens) {
        if (!token.is(u'a') || token.chinese.isEmpty())
            continue;
        if (token.inflection == Inflection::comparative && !token.chinese.startsWith(u'更'))
            token.chinese.prepend(u'更');
        else if (token.inflection == Inflection::superlative && !token.chinese.startsWith(u'最'))
            token.chinese.prepend(u'最');
    }
}

// "send it to me": a verb of giving, with at most its object between it and `at`.
bool givingVerbBefore(const Tokens &tokens, std::size_t at)
{
    int looked = 0;
    for (std::size_t b = at; b-- > 0 && looked < 3;) {
        if (isSilent(tokens[b]))
            continue;
        ++looked;
        if (isAnyOf(tokens[b],
                    {"give", "send", "show", "explain", "write", "sell", "lend", "pass", "hand", "say", "read"}))
            return true;
        if (!isNounLike(tokens[b]) && !isObjectPronoun(tokens[b]) && !tokens[b].is(u'd'))
            return false;
    }
    return false;
}

// "to" before a verb or after a verb of going says nothing; after giving it is 给; between
// "from" and a place or time it is 到. "for" before a person is 给, otherwise nothing.
// NOLINTBEGIN(bugprone-branch-clone): ordered rules; one applies only when none before it did
void prepositions(Tokens &tokens)
{
    bool sawFrom = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        GlossToken &token = tokens[i];
        if (token.isWord("from"))
            sawFrom = true;
        const std::size_t next = nextSpoken(tokens, i + 1);
        const GlossToken *after = next < tokens.size() ? &tokens[next] : nullptr;
        if (token.isWord("to")) {
            if (sawFrom && after && !isVerbForm(*after))
                setChinese(token, QStringLiteral("到"));
            else if (givingVerbBefore(tokens, i))
                setChinese(token, QStringLiteral("给"));
            else
                drop(tokens, i);
        } else if (token.isWord("for")) {
            if (after && isObjectPronoun(*after))
                setChinese(token, QStringLiteral("给"));
            else
                drop(tokens, i);
        } else if (token.isWord("that") && after && after->is(u's')) {
            drop(tokens, i); // "I think that we …"
        } else if (token.isWord("so") && after && (after->is(u'a') || after->is(u'r'))) {
            setChinese(token, QStringLiteral("这么"));
        } else if (token.isWord("never") && after
                   && (after->inflection == Inflection::past || after->chinese.endsWith(u'过'))) {
            setChinese(token, QStringLiteral("从来没")); // "I've never been to" → 从来没去过
        } else if (token.isWord("free") && i > 0 && isBe(tokens[i - 1])) {
            // "the museum is free" → 免费; "are you free" keeps 有空
            // "(if) you are free" → 你是不是有空: the subject before the yes-or-no mark
            const std::size_t subject =
                i > 2 && tokens[i - 2].chinese == QStringView(GlossClauses::whetherMark) ? i - 3 : i - 2;
            const bool person = i > 1 && tokens[subject].is(u's') && !tokens[subject].isWord("it");
            const bool asked = after && after->is(u's');
            if (!person && !asked)
                setChinese(token, QStringLiteral("免费"));
            tokens[i - 1].chinese.clear(); // not 很有空
        } else if (token.isWord("too") && after && after->is(u'a')) {
            setChinese(token, QStringLiteral("太"));
        } else if (token.isWord("about") && after
                   && (after->is(u'm')
                       || isAnyOf(*after, {"hour", "minute", "second", "day", "week", "month", "year"}))) {
            setChinese(token, QStringLiteral("大约"));
        } else if (isAnyOf(token, {"much", "far", "a lot"}) && after && after->inflection == Inflection::comparative) {
            drop(tokens, i);
        } else if (isAnyOf(token, {"look", "looks", "looked", "seem", "sound", "feel"}) && after && after->is(u'a')
                   && !after->is(u'n')) {
            setChinese(token, token.english.startsWith(u's')
                                  ? (token.english.startsWith(QStringLiteral("se")) ? QStringLiteral("似乎")
                                                                                    : QStringLiteral("听起来"))
                              : token.english.startsWith(u'f') ? QStringLiteral("感觉")
                                                               : QStringLiteral("看起来"));
        } else if (token.isWord("no") && after && isNounLike(*after)) {
            setChinese(token, QStringLiteral("没有"));
        } else if (token.isWord("at") && after && after->tags == u"m") {
            // "at ten" → 十点, a time of day
            drop(tokens, i);
            tokens[next].chinese += QStringLiteral("点");
            tokens[next].tags = QStringLiteral("k"); // a clock time stays where it is
        } else if (isAnyOf(token, {"in", "on", "at", "by"}) && after && (after->is(u't') || after->is(u'k'))) {
            drop(tokens, i);
        }
    }
}
// NOLINTEND(bugprone-branch-clone)

// The end (one past) of the noun phrase that starts at `begin`: determiners, adjectives and
// numbers ending in a noun, a name, or a time word; `begin` when there is none.
std::size_t nounPhraseEnd(const Tokens &tokens, std::size_t begin)
{
    std::size_t end = begin;
    std::size_t lastNoun = begin;
    while (end < tokens.size() && end - begin < 4) {
        const GlossToken &t = tokens[end];
        if (isSilent(t) || t.is(u'd') || (t.is(u'a') && !t.is(u'n')) || t.is(u'm')) {
            ++end;
        } else if (isNounLike(t) || t.is(u't')
                   || isAnyOf(t, {"here", "there", "me", "us", "them", "him", "her", "you"})) {
            lastNoun = ++end;
            if (t.is(u'v') || t.is(u't') || t.is(u'r'))
                break; // a noun that may be a verb ends the phrase
        } else {
            break;
        }
    }
    return lastNoun;
}

// The end (one past) of the subject that starts at `begin`: a pronoun, or determiners, adjectives
// and nouns; `begin` when there is none. A noun that may be a verb after a noun is the verb.
std::size_t subjectEnd(const Tokens &tokens, std::size_t begin)
{
    std::size_t i = begin;
    bool noun = false;
    while (i < tokens.size()) {
        const GlossToken &t = tokens[i];
        if (t.is(u's') && !noun)
            return i + 1;
        if (t.english == u"'s"
            || (noun && t.isWord("and") && i + 1 < tokens.size()
                && (tokens[i + 1].is(u's') || isNounLike(tokens[i + 1]) || tokens[i + 1].is(u'd')))) {
            noun = false; // "Anna's idea", "my friends and I"
        } else if ((isSilent(t) && !isBe(t)) || (!noun && (t.is(u'd') || (t.is(u'a') && !t.is(u'n')) || t.is(u'm')))) {
            // Silent words, and determiners or adjectives before the noun, belong to the subject.
        } else if (isNounLike(t) && !(noun && t.is(u'v')) && !t.is(u't') && !t.is(u'k')) {
            noun = true;
        } else if (!(noun && t.is(u'h'))) { // a title after the noun goes on: "Brown先生"
            break;
        }
        ++i;
    }
    return noun ? i : begin;
}

// "three meetings" → 三个会议, "two books" → 两本书, "this phone" → 这部手机: a measure word
// between a number or a demonstrative and its noun.
void measures(Tokens &tokens)
{
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        GlossToken &number = tokens[i];
        // "this phone" → 这部手机: a demonstrative counts like a number.
        const bool demonstrative =
            isAnyOf(number, {"this", "that", "every", "each", "which"}) && number.chinese.size() == 1;
        if (number.kind != GlossToken::Kind::phrase || (number.tags != u"m" && number.tags != u"mo" && !demonstrative))
            continue;
        std::size_t noun = i + 1;
        while (noun < tokens.size() && (isSilent(tokens[noun]) || (tokens[noun].is(u'a') && !tokens[noun].is(u'n'))))
            ++noun;
        if (noun < tokens.size() && tokens[noun].is(u'n') && !tokens[noun].is(u'm') && !tokens[noun].is(u's')
            && !tokens[noun].chinese.isEmpty())
            number.chinese = MeasureWords::numberBefore(number.chinese, tokens[noun].chinese);
    }
}

// "after the meeting" → 会议之后, "near the sea" → 海附近: these follow their noun phrase.
void postpositions(Tokens &tokens)
{
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!isAnyOf(tokens[i], {"during", "before", "after", "near", "under", "behind", "in front of", "next to",
                                 "inside", "outside", "above", "below"}))
            continue;
        const std::size_t end = nounPhraseEnd(tokens, i + 1);
        if (end == i + 1)
            continue;
        // One piece from here on: a time (会议之后) or a place (车站前面) that may move as a whole.
        GlossToken &phrase = tokens[i];
        phrase.chinese = GlossGrammar::render(Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                     tokens.begin() + static_cast<std::ptrdiff_t>(end)))
                         + phrase.chinese;
        phrase.tags = isAnyOf(phrase, {"during", "before", "after"}) ? QStringLiteral("t") : QStringLiteral("l");
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     tokens.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// Where words that open a clause in Chinese go: after a conjunction, a courtesy or "please".
std::size_t clauseStart(const Tokens &tokens)
{
    std::size_t at = 0;
    while (at < tokens.size()
           && (isSilent(tokens[at]) || tokens[at].is(u'c')
               || isAnyOf(tokens[at], {"please", "well", "so", "then", "and"})))
        ++at;
    return at;
}

bool isTime(const GlossToken &token)
{
    return token.is(u't') || token.is(u'k');
}

// A place said as a set phrase: "at school" (在学校), "in the comments" (在评论里).
bool isPlace(const GlossToken &token)
{
    return token.is(u'l')
           || (token.is(u'r') && token.chinese.startsWith(u'在')
               && (token.english.startsWith(QStringLiteral("in ")) || token.english.startsWith(QStringLiteral("at "))
                   || token.english.startsWith(QStringLiteral("on "))));
}

struct PlaceOfNoun {
    QString chinese; // 表格里的
    std::size_t end; // one past the phrase
};

// A place phrase at `at` that says where the noun before it is: "(the numbers) in the table" →
// 表格里的, "(the printer) in the office" → 办公室里的.
std::optional<PlaceOfNoun> placeOfNoun(const Tokens &tokens, std::size_t at)
{
    if (at >= tokens.size())
        return std::nullopt;
    const GlossToken &place = tokens[at];
    if (isPlace(place) && !place.chinese.contains(u'和')) {
        const QString chinese = place.chinese.startsWith(u'在') ? place.chinese.mid(1) : place.chinese;
        return PlaceOfNoun{chinese + u'的', at + 1};
    }
    if (!isAnyOf(place, {"in", "on", "at"}))
        return std::nullopt;
    const std::size_t end = nounPhraseEnd(tokens, at + 1);
    const auto first = tokens.begin() + static_cast<std::ptrdiff_t>(at) + 1;
    const auto last = tokens.begin() + static_cast<std::ptrdiff_t>(end);
    if (end == at + 1 || std::any_of(first, last, isTime))
        return std::nullopt; // "in the morning" is a time
    const QString side = place.isWord("on")   ? QStringLiteral("上")
                         : place.isWord("in") ? QStringLiteral("里")
                                              : QString();
    return PlaceOfNoun{GlossGrammar::render(Tokens(first, last)) + side + u'的', end};
}

// "the numbers in the table are wrong" → 表格里的数字不对: a place phrase between the subject and
// its verb says where the subject is, and goes before it.
void placeOfSubject(Tokens &tokens)
{
    const std::size_t begin = nextSpoken(tokens, clauseStart(tokens));
    const std::size_t end = subjectEnd(tokens, begin);
    if (end == begin || tokens[begin].is(u's'))
        return;
    const std::optional<PlaceOfNoun> place = placeOfNoun(tokens, end);
    if (!place)
        return;
    const std::size_t verb = nextSpoken(tokens, place->end);
    if (verb >= tokens.size()
        || !(isBe(tokens[verb]) || tokens[verb].is(u'x') || isVerbForm(tokens[verb])
             || tokens[verb].english.startsWith(QStringLiteral("be "))
             || isAnyOf(tokens[verb], {"do not", "does not", "did not"})))
        return;
    GlossToken modifier = tokens[end];
    modifier.chinese = place->chinese;
    modifier.tags = QStringLiteral("a");
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(end),
                 tokens.begin() + static_cast<std::ptrdiff_t>(place->end));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(begin), modifier);
}

// "talk to my boss" → 跟我的老板说话: a phrase whose Chinese wraps its object takes the noun
// phrase after it into the "…".
void wrapObjects(Tokens &tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        GlossToken &token = tokens[i];
        if (token.kind != GlossToken::Kind::phrase || !token.chinese.contains(u'…'))
            continue;
        std::size_t end = nounPhraseEnd(tokens, i + 1);
        QString object = GlossGrammar::render(Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                     tokens.begin() + static_cast<std::ptrdiff_t>(end)));
        // "(with) the printer in the office" → 办公室里的打印机
        if (const std::optional<PlaceOfNoun> place = end > i + 1 ? placeOfNoun(tokens, end) : std::nullopt) {
            object.prepend(place->chinese);
            end = place->end;
        }
        token.chinese.replace(u'…', object);
        if (token.chinese.startsWith(u'在') && token.is(u'p'))
            token.tags = QStringLiteral("l");
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     tokens.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// "colder than yesterday" → 比昨天更冷.
void comparisons(Tokens &tokens)
{
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isWord("than"))
            continue;
        std::size_t adjective = i - 1;
        if (isAnyOf(tokens[adjective], {"more", "less"}) && tokens[i + 1].is(u'm') && !tokens[i + 1].is(u'k')) {
            setChinese(tokens[adjective],
                       tokens[adjective].isWord("more") ? QStringLiteral("超过") : QStringLiteral("不到"));
            drop(tokens, i);
            continue;
        }
        if (tokens[adjective].inflection != Inflection::comparative
            && !isAnyOf(tokens[adjective], {"more", "less", "better", "worse"}))
            continue;
        const std::size_t end = nounPhraseEnd(tokens, i + 1);
        if (end == i + 1)
            continue;
        std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(adjective),
                    tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(end));
        i = end - 1;
    }
}

// "the end of the meeting" → 会议的结束: the noun phrase after "of" goes first.
void possessiveOf(Tokens &tokens)
{
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isWord("of"))
            continue;
        // A: adjectives then a noun, right before "of".
        std::size_t aEnd = i; // one past
        if (!isNounLike(tokens[aEnd - 1]))
            continue;
        std::size_t aBegin = aEnd - 1;
        while (aBegin > 0 && aEnd - aBegin < 3 && tokens[aBegin - 1].is(u'a') && !tokens[aBegin - 1].is(u'n'))
            --aBegin;
        // B: determiners, adjectives and nouns after "of", ending in a noun.
        std::size_t bBegin = i + 1;
        std::size_t bEnd = bBegin;
        std::size_t lastNoun = 0;
        while (bEnd < tokens.size() && bEnd - bBegin < 4) {
            const GlossToken &t = tokens[bEnd];
            if (isSilent(t) || t.is(u'd') || t.is(u'a') || t.is(u'm')) {
                ++bEnd;
            } else if (isNounLike(t) && !t.is(u'v')) {
                lastNoun = ++bEnd;
            } else if (isNounLike(t)) {
                lastNoun = ++bEnd;
                break; // a noun that may be a verb ends the phrase
            } else {
                break;
            }
        }
        if (lastNoun == 0)
            continue;
        bEnd = lastNoun;
        Tokens reordered(tokens.begin() + static_cast<std::ptrdiff_t>(bBegin),
                         tokens.begin() + static_cast<std::ptrdiff_t>(bEnd));
        GlossToken of = tokens[i];
        of.chinese = QStringLiteral("的");
        reordered.push_back(of);
        reordered.insert(reordered.end(), tokens.begin() + static_cast<std::ptrdiff_t>(aBegin),
                         tokens.begin() + static_cast<std::ptrdiff_t>(aEnd));
        std::copy(reordered.begin(), reordered.end(), tokens.begin() + static_cast<std::ptrdiff_t>(aBegin));
        i = bEnd;
    }
}

// "Mr Brown" → Brown先生.
void titles(Tokens &tokens)
{
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].is(u'h') && tokens[i + 1].kind == GlossToken::Kind::unknown) {
            std::swap(tokens[i], tokens[i + 1]);
            ++i;
        }
    }
}

// The end of a clause's words before the particles the grammar adds (吗, 吧) and silent words.
std::size_t wordsEnd(const Tokens &tokens)
{
    std::size_t end = tokens.size();
    while (end > 0
           && (isSilent(tokens[end - 1]) || (tokens[end - 1].is(u'f') && isAnyOf(tokens[end - 1], {"?", "let us"}))))
        --end;
    return end;
}

// "my kids play football at the park" → 我的孩子在公园玩足球: a place phrase that ends a clause
// (before its time words) goes before the verb, after the subject and its auxiliaries.
void placeBeforeVerb(Tokens &tokens)
{
    std::size_t end = wordsEnd(tokens);
    while (end > 0 && (isSilent(tokens[end - 1]) || isTime(tokens[end - 1])))
        --end;
    if (end == 0)
        return;
    std::size_t begin = end - 1;
    GlossToken place = tokens[begin];
    if (!isPlace(place)) {
        std::size_t p = end;
        for (std::size_t i = end - 1; i-- > 0;) {
            // The noun phrase may run on into the time words after it.
            if (isAnyOf(tokens[i], {"in", "at", "on", "with", "from"}) && nounPhraseEnd(tokens, i + 1) >= end) {
                p = i;
                break;
            }
        }
        if (p >= end || p + 1 >= end)
            return;
        const Tokens phrase(tokens.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                            tokens.begin() + static_cast<std::ptrdiff_t>(end));
        const bool determined = std::any_of(phrase.begin(), phrase.end(), [](const GlossToken &t) {
            return t.is(u'd') || t.isAnyOf({"the", "a", "an"});
        });
        const QString noun = GlossGrammar::render(phrase);
        place = tokens[p];
        if (place.isWord("with"))
            place.chinese = u'和' + noun + QStringLiteral("一起");
        else if (place.isWord("from"))
            place.chinese = u'从' + noun;
        else if (place.isWord("on"))
            place.chinese = u'在' + noun + u'上';
        else if (place.isWord("in") && determined)
            place.chinese = u'在' + noun + u'里';
        else
            place.chinese = u'在' + noun;
        place.tags = QStringLiteral("l");
        begin = p;
    } else if (!place.chinese.startsWith(u'在')) {
        place.chinese.prepend(u'在');
    }
    // "there is a pharmacy near here" → 这里附近有药店
    const auto existential =
        std::find_if(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(begin), [](const GlossToken &t) {
            return t.english.startsWith(QStringLiteral("is there")) || t.english.startsWith(QStringLiteral("are there"))
                   || t.english.startsWith(QStringLiteral("there "));
        });
    std::size_t at = subjectEnd(tokens, clauseStart(tokens));
    while (at < begin && (tokens[at].is(u'x') || tokens[at].is(u'r') || (isSilent(tokens[at]) && !isBe(tokens[at]))))
        ++at;
    // Only before a verb of action: "he is the tallest in our family" keeps its order, and so does
    // a verb of staying, which Chinese says with its place after it (住在巴黎, 留在酒店).
    const auto firstVerb = std::find_if(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                                        tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                                        [](const GlossToken &t) { return isVerbForm(t) && !isBe(t); });
    const bool verb = firstVerb != tokens.begin() + static_cast<std::ptrdiff_t>(begin)
                      && !isAnyOf(*firstVerb, {"live", "stay", "sit", "stand", "park"});
    if (existential != tokens.begin() + static_cast<std::ptrdiff_t>(begin)) {
        at = static_cast<std::size_t>(existential - tokens.begin());
        if (place.chinese.startsWith(u'在'))
            place.chinese.remove(0, 1); // 这附近有…, without 在
    } else if (at >= begin || !verb) {
        return;
    }
    if (at > 0 && isBe(tokens[at - 1]) && tokens[at - 1].chinese == u"在")
        tokens[at - 1].chinese.clear(); // "are playing in the garden" → 在花园里玩
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                 tokens.begin() + static_cast<std::ptrdiff_t>(end));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), place);
}

// "I lost my keys again" → 我又丢了我的钥匙: "again" at the end goes before the verb, 又 for
// what happened, 再 for what is to come.
void againBeforeVerb(Tokens &tokens)
{
    std::size_t end = wordsEnd(tokens);
    while (end > 0 && (isTime(tokens[end - 1]) || isSilent(tokens[end - 1])))
        --end;
    if (end == 0 || !tokens[end - 1].isWord("again"))
        return;
    const std::size_t again = end - 1;
    std::size_t verb = subjectEnd(tokens, clauseStart(tokens));
    while (verb < again && !isVerbForm(tokens[verb]))
        ++verb;
    if (verb >= again)
        return;
    GlossToken moved = tokens[again];
    moved.chinese = tokens[verb].inflection == Inflection::past ? QStringLiteral("又") : QStringLiteral("再");
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(again));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(verb), moved);
}

// "I'll call you tomorrow morning" → 我明天早上会打电话你: time words that end a clause go
// after its subject (or open it when it has none), the date before the clock time.
void timeToFront(Tokens &tokens)
{
    const std::size_t end = wordsEnd(tokens);
    std::size_t begin = end;
    while (begin > 0 && (isTime(tokens[begin - 1]) || (begin < end && isSilent(tokens[begin - 1]))))
        --begin;
    const std::size_t front = clauseStart(tokens);
    if (begin == end || begin <= front || tokens[begin - 1].is(u'p'))
        return;
    const auto rank = [](const GlossToken &t) { return t.is(u'k') ? 1 : t.is(u't') ? 0 : 2; };
    std::stable_sort(tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                     tokens.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const GlossToken &a, const GlossToken &b) { return rank(a) < rank(b); });
    // "I think we should …": the time belongs to the clause after a verb of thinking or saying.
    std::size_t subject = front;
    for (std::size_t i = front + 1; i < begin; ++i) {
        if (tokens[i].is(u's') && GlossClauses::reports(tokens[i - 1]))
            subject = i;
    }
    std::size_t at = subjectEnd(tokens, subject);
    const bool phrase = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                                    tokens.begin() + static_cast<std::ptrdiff_t>(end), [](const GlossToken &t) {
                                        return t.isAnyOf({"before", "after", "during"});
                                    });
    if (phrase) {
        // "after the meeting" opens the sentence, before "please" too: 会议之后，请…
        at = front > 0 && tokens[front - 1].isWord("please") ? front - 1 : front;
    } else if (at == begin) {
        return; // already after its subject
    } else if (at > begin) {
        at = subject;
    }
    std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

// "where did you buy it" → 你在哪里买它, "what did she say" → 她说什么: the question word
// stands where its answer would, after the subject.
void questionWordInPlace(Tokens &tokens, std::size_t start)
{
    GlossToken word = tokens[start];
    if (word.isWord("when"))
        word.chinese = QStringLiteral("什么时候");
    std::size_t aux = start + 1;
    bool dropped = false;
    while (aux < tokens.size() && isSilent(tokens[aux]) && !isBe(tokens[aux])) {
        dropped = dropped || isDo(tokens[aux]);
        ++aux;
    }
    if (aux >= tokens.size() || !(dropped || tokens[aux].is(u'x') || isBe(tokens[aux])))
        return; // "who won", "how are you"
    const bool auxSaid = !dropped;
    const std::size_t subject = auxSaid ? nextSpoken(tokens, aux + 1) : aux;
    const std::size_t subjectStop = subjectEnd(tokens, subject);
    if (subjectStop == subject)
        return;
    Tokens out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(start));
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(subject),
               tokens.begin() + static_cast<std::ptrdiff_t>(subjectStop));
    const bool objectWord = word.isAnyOf({"what", "who", "which"});
    const bool nothingAfter = nextSpoken(tokens, subjectStop) >= tokens.size();
    if (auxSaid && isBe(tokens[aux]) && nothingAfter) {
        // "where is the station" → 车站在哪里, "what is this" → 这是什么
        static const QHash<QString, QString> withBe = {
            {QStringLiteral("where"), QStringLiteral("在哪里")},
            {QStringLiteral("what"), QStringLiteral("是什么")},
            {QStringLiteral("who"), QStringLiteral("是谁")},
            {QStringLiteral("how"), QStringLiteral("怎么样")},
        };
        word.chinese = withBe.value(word.english, word.chinese);
        out.push_back(word);
        tokens = std::move(out);
        return;
    }
    for (std::size_t i = start + 1; i < subject; ++i) {
        if (!isBe(tokens[i]) || !auxSaid)
            out.push_back(tokens[i]); // the auxiliary after the subject: 你能…
    }
    if (word.isWord("where") && subjectStop < tokens.size() && isVerbForm(tokens[subjectStop]))
        word.chinese = QStringLiteral("在哪里");
    if (word.isWord("how much")) {
        // "how much does it cost" → 它多少钱
        for (std::size_t i = subjectStop; i < tokens.size(); ++i) {
            if (tokens[i].isAnyOf({"cost", "costs"})) {
                word.chinese = QStringLiteral("多少钱");
                tokens[i].chinese.clear();
            }
        }
    }
    if (!objectWord)
        out.push_back(word);
    const std::size_t rest = out.size();
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(subjectStop), tokens.end());
    if (objectWord) {
        // after its verb, before the time words that end the clause: 你周末通常做什么
        std::size_t at = out.size();
        while (at > rest && (isTime(out[at - 1]) || isSilent(out[at - 1])))
            --at;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), word);
    }
    tokens = std::move(out);
}

// "Can you help me?" → 你能帮助我吗？
void question(Tokens &tokens)
{
    const std::size_t start = nextSpoken(tokens, GlossClauses::opening(tokens));
    if (start >= tokens.size())
        return;
    if (tokens[start].is(u'q') || tokens[start].isWord("when")) {
        questionWordInPlace(tokens, start);
        return;
    }
    // A "do" or "have" already dropped still makes a yes-or-no question.
    const std::size_t opening = GlossClauses::opening(tokens);
    const bool auxiliaryFirst = opening < tokens.size() && (isDo(tokens[opening]) || isHave(tokens[opening]));
    if (!tokens[start].is(u'x') && !auxiliaryFirst)
        return;
    // "can you …" → 你能…; "is there …" (有) keeps its place.
    const std::size_t subject = nextSpoken(tokens, start + 1);
    const std::size_t subjectStop = subjectEnd(tokens, subject);
    if (tokens[start].is(u'x') && subjectStop > subject && !tokens[start].english.contains(u' ')) {
        // "are you coming" → 你在来 (要 for a time to come)
        const std::size_t verb = nextSpoken(tokens, subjectStop);
        if (isBe(tokens[start]) && verb < tokens.size() && tokens[verb].inflection == Inflection::ing)
            tokens[start].chinese = QStringLiteral("在");
        else if (isBe(tokens[start]) && verb < tokens.size() && tokens[verb].is(u'a') && !tokens[verb].is(u'n'))
            tokens[start].chinese.clear(); // "is the report ready" → 报告准备好吗
        std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                    tokens.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                    tokens.begin() + static_cast<std::ptrdiff_t>(subjectStop));
        GlossMood::plannedFuture(tokens);
    }
    GlossToken ma;
    ma.english = QStringLiteral("?");
    ma.chinese = QStringLiteral("吗");
    ma.tags = QStringLiteral("f");
    tokens.push_back(ma);
}

// "if he is a teacher" → 他是不是老师: 是不是 says the 是 already.
void yesOrNo(Tokens &tokens)
{
    const auto mark = std::find_if(tokens.begin(), tokens.end(), [](const GlossToken &t) {
        return t.chinese == QStringView(GlossClauses::whetherMark);
    });
    if (mark == tokens.end())
        return;
    const std::size_t next = nextSpoken(tokens, static_cast<std::size_t>(mark - tokens.begin()) + 1);
    if (next < tokens.size() && tokens[next].chinese == u"是")
        tokens[next].chinese.clear();
}

} // namespace

void GlossGrammar::arrangeClause(Tokens &clause, bool isQuestion)
{
    // "the student who asked the question" → 问问题的学生: the relative clause, arranged on its
    // own, stands before its noun.
    for (;;) {
        const std::optional<GlossRelatives::Relative> found = GlossRelatives::find(clause);
        if (!found)
            break;
        const GlossRelatives::Relative relative = *found;
        Tokens inner(clause.begin() + static_cast<std::ptrdiff_t>(relative.pronoun) + 1,
                     clause.begin() + static_cast<std::ptrdiff_t>(relative.end));
        arrangeClause(inner, false);
        const GlossToken modifier = GlossRelatives::modifier(clause, relative, GlossRelatives::described(inner));
        GlossRelatives::asNoun(clause[relative.pronoun - 1]);
        clause.erase(clause.begin() + static_cast<std::ptrdiff_t>(relative.pronoun),
                     clause.begin() + static_cast<std::ptrdiff_t>(relative.end));
        clause.insert(clause.begin() + static_cast<std::ptrdiff_t>(relative.modifierAt), modifier);
    }
    // "… before we change the plan" → 我们改变计划之前，…; each clause is arranged on its own.
    if (std::optional<GlossClauses::Split> split = GlossClauses::split(clause)) {
        arrangeClause(split->first, isQuestion && split->whether);
        arrangeClause(split->second, isQuestion && !split->whether);
        std::optional<GlossToken> ma;
        if (split->whether) {
            yesOrNo(split->second);
            // "do you know if …" → 你知道…吗, "let's see if …" → 我们看看…吧: the particle ends the whole.
            if (!split->first.empty() && split->first.back().is(u'f')
                && (split->first.back().chinese == u"吗" || split->first.back().chinese == u"吧")) {
                ma = split->first.back();
                split->first.pop_back();
            }
        }
        clause = std::move(split->first);
        if (!split->second.empty()) {
            if (split->pause)
                clause.push_back(
                    GlossToken{GlossToken::Kind::punctuation, QStringLiteral(","), QStringLiteral("，"), {}});
            clause.insert(clause.end(), split->second.begin(), split->second.end());
        }
        if (ma)
            clause.push_back(*ma);
        return;
    }
    GlossMood::requests(clause);
    titles(clause);
    auxiliaries(clause, isQuestion);
    be(clause);
    GlossMood::plannedFuture(clause);
    degrees(clause);
    degreeOnce(clause);
    GlossBy::deadline(clause);
    GlossBy::amountOfChange(clause);
    prepositions(clause);
    measures(clause);
    wrapObjects(clause);
    comparisons(clause);
    possessiveOf(clause);
    postpositions(clause);
    placeOfSubject(clause);
    GlossMood::stateToCome(clause);
    if (!isQuestion)
        GlossMood::completed(clause);
    if (isQuestion)
        question(clause);
    placeBeforeVerb(clause);
    againBeforeVerb(clause);
    timeToFront(clause);
}

void GlossGrammar::arrange(Tokens &tokens)
{
    // Clauses end at punctuation; a question's clauses all take part in it.
    Tokens out;
    Tokens clause;
    std::size_t sentenceStart = 0;
    auto flushClause = [&](bool isQuestion) {
        arrangeClause(clause, isQuestion);
        out.insert(out.end(), clause.begin(), clause.end());
        clause.clear();
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isPunctuation()) {
            clause.push_back(tokens[i]);
            continue;
        }
        const QString mark = tokens[i].english;
        bool isQuestion = mark == u"?";
        if (mark == u",") {
            // A comma inside a question belongs to it.
            for (std::size_t j = i + 1; j < tokens.size(); ++j) {
                if (tokens[j].isPunctuation() && tokens[j].english != u",") {
                    isQuestion = tokens[j].english == u"?";
                    break;
                }
            }
            isQuestion = isQuestion && out.size() == sentenceStart; // only the question's first clause
        }
        // ", please." at the end: please goes to the front of the sentence.
        if (clause.size() == 1 && clause.front().isWord("please") && !out.empty() && out.back().isPunctuation()
            && out.back().english == u",") {
            out.pop_back();
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(sentenceStart), clause.front());
            clause.clear();
            // The question mark still ends a question clause: ask again without the comma.
        } else {
            flushClause(isQuestion);
        }
        out.push_back(tokens[i]);
        if (mark != u",")
            sentenceStart = out.size();
    }
    // The recogniser writes no question mark: a line that opens like a question is one.
    flushClause(out.size() == sentenceStart && GlossClauses::asksQuestion(clause));
    tokens = std::move(out);
}

QString GlossGrammar::render(const Tokens &tokens)
{
    QString text;
    bool lastLatin = false;
    for (const GlossToken &token : tokens) {
        if (token.kind == GlossToken::Kind::unknown) {
            if (lastLatin)
                text += u' ';
            text += token.english;
            lastLatin = true;
        } else if (!token.chinese.isEmpty()) {
            text += token.chinese;
            lastLatin = false;
        }
    }
    return text;
}
