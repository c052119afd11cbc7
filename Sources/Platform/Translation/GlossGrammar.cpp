#include "Platform/Translation/GlossGrammar.h"

#include <QStringList>

#include <algorithm>

namespace {

using Inflection = EnglishLemmatizer::Inflection;
using Tokens = std::vector<GlossToken>;

bool isAnyOf(const GlossToken &token, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *word) { return token.isWord(word); });
}

bool isBe(const GlossToken &token)
{
    return isAnyOf(token, {"am", "is", "are", "was", "were", "be", "been", "being"});
}

bool isHave(const GlossToken &token)
{
    return isAnyOf(token, {"have", "has", "had"});
}

bool isDo(const GlossToken &token)
{
    return isAnyOf(token, {"do", "does", "did"});
}

// An article or another word that glosses to nothing.
bool isSilent(const GlossToken &token)
{
    return token.kind == GlossToken::Kind::phrase && token.chinese.isEmpty();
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
        } else if (isDo(token) && hasNext
                   && (tokens[next].is(u's') || tokens[next].kind == GlossToken::Kind::unknown || question)) {
            drop(tokens, i); // "do you", "what did she say"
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
        if (isVerbForm(after) && after.inflection == Inflection::ing)
            setChinese(tokens[i], QStringLiteral("在"));
        else if (isAnyOf(after, {"in", "at", "on", "near", "from"})
                 || (isVerbForm(after) && after.inflection == Inflection::past))
            drop(tokens, i);
        else if (isAnyOf(after, {"here", "there", "home"}))
            setChinese(tokens[i], QStringLiteral("在"));
        else if (after.is(u'r') || after.is(u'f') || after.is(u't'))
            drop(tokens, i); // "is very good", "is not", "is tomorrow"
        else if ((after.is(u'a') && !after.is(u'n')) || after.inflection == Inflection::comparative
                 || after.inflection == Inflection::superlative)
            setChinese(tokens[i], after.inflection == Inflection::none && !after.chinese.startsWith(u'更')
                                          && !after.chinese.startsWith(u'最')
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
        } else if (token.isWord("at") && after && after->is(u'm')) {
            // "at ten" → 十点, a time of day
            drop(tokens, i);
            tokens[next].chinese += QStringLiteral("点");
            tokens[next].tags = QStringLiteral("k"); // a clock time stays where it is
        } else if (isAnyOf(token, {"in", "on", "at"}) && after && after->is(u't')) {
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
        std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                    tokens.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    tokens.begin() + static_cast<std::ptrdiff_t>(end));
        i = end - 1;
    }
}

// "colder than yesterday" → 比昨天更冷.
void comparisons(Tokens &tokens)
{
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isWord("than"))
            continue;
        std::size_t adjective = i - 1;
        if (isAnyOf(tokens[adjective], {"more", "less"}) && tokens[i + 1].is(u'm')) {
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

// "I'll call you tomorrow morning" → 明天早上我会打电话你: time words that end a clause open it.
void timeToFront(Tokens &tokens)
{
    std::size_t end = tokens.size();
    while (end > 0 && isSilent(tokens[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && (tokens[begin - 1].is(u't') || (begin < end && isSilent(tokens[begin - 1]))))
        --begin;
    const std::size_t front = clauseStart(tokens);
    if (begin == end || begin <= front || tokens[begin - 1].is(u'p'))
        return;
    std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(front),
                tokens.begin() + static_cast<std::ptrdiff_t>(begin), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

// "Can you help me?" → 你能帮助我吗？
void question(Tokens &tokens)
{
    const std::size_t start = nextSpoken(tokens, 0);
    if (start >= tokens.size())
        return;
    if (tokens[start].is(u'q')) {
        if (tokens[start].isWord("when"))
            setChinese(tokens[start], QStringLiteral("什么时候"));
        return;
    }
    // A "do" or "have" already dropped still makes a yes-or-no question.
    const bool auxiliaryFirst = !tokens.empty() && (isDo(tokens.front()) || isHave(tokens.front()));
    if (!tokens[start].is(u'x') && !auxiliaryFirst)
        return;
    const std::size_t subject = nextSpoken(tokens, start + 1);
    if (tokens[start].is(u'x') && subject < tokens.size()
        && (tokens[subject].is(u's') || tokens[subject].kind == GlossToken::Kind::unknown))
        std::swap(tokens[start], tokens[subject]);
    GlossToken ma;
    ma.english = QStringLiteral("?");
    ma.chinese = QStringLiteral("吗");
    ma.tags = QStringLiteral("f");
    tokens.push_back(ma);
}

} // namespace

void GlossGrammar::arrangeClause(Tokens &clause, bool isQuestion)
{
    titles(clause);
    auxiliaries(clause, isQuestion);
    be(clause);
    degrees(clause);
    prepositions(clause);
    comparisons(clause);
    possessiveOf(clause);
    postpositions(clause);
    timeToFront(clause);
    if (isQuestion)
        question(clause);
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
    flushClause(false);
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
