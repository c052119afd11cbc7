/*
 * Applies tense and mood rules to one clause of tokens, editing each token's Chinese in place or
 * appending a particle token. requests works at the clause start found by clauseStart.
 * plannedFuture relies on "be" already rendered as 在, so it must run after that step, and requests
 * must run before the other rules. completed adds 了 to past verbs that pass its checks.
 * stateToCome then takes a trailing 了 off a "be …" token that follows a modal or a negation.
 */
#include "Platform/Translation/GlossMood.h"

#include <QStringList>

namespace {

using Tokens = GlossMood::Tokens;
using Inflection = EnglishLemmatizer::Inflection;

// Where a request starts: after "please", a filler or a conjunction.
std::size_t clauseStart(const Tokens &clause)
{
    // Skips silent tokens, tokens tagged c and the listed fillers, so "please, don't go" starts at
    // "don't". When every token is skipped, the result equals the clause size, and requests then
    // does nothing.
    std::size_t at = 0;
    while (at < clause.size()
           && (clause[at].isSilent() || clause[at].is(u'c')
               || clause[at].isAnyOf({"please", "so", "okay", "ok", "and", "well", "oh", "now"})))
        ++at;
    return at;
}

bool isFutureTime(const GlossToken &token)
{
    // Only tokens tagged t count; the English is matched by its opening, so "next week" and "in
    // five minutes" both match. "in " keeps its space so that "inside" does not match.
    if (!token.is(u't'))
        return false;
    static const QStringList openings = {
        QStringLiteral("next"),         QStringLiteral("tomorrow"), QStringLiteral("tonight"),
        QStringLiteral("later"),        QStringLiteral("soon"),     QStringLiteral("this weekend"),
        QStringLiteral("this evening"), QStringLiteral("in "),      QStringLiteral("the day after tomorrow")};
    return std::any_of(openings.begin(), openings.end(),
                       [&](const QString &opening) { return token.english.startsWith(opening); });
}

// Verbs whose past names a finished action with a result, which Chinese marks with 了.
bool completes(const GlossToken &token)
{
    static const QStringList verbs = {
        QStringLiteral("buy"),      QStringLiteral("finish"),  QStringLiteral("send"),   QStringLiteral("fix"),
        QStringLiteral("lose"),     QStringLiteral("find"),    QStringLiteral("sign"),   QStringLiteral("book"),
        QStringLiteral("break"),    QStringLiteral("forget"),  QStringLiteral("leave"),  QStringLiteral("arrive"),
        QStringLiteral("miss"),     QStringLiteral("win"),     QStringLiteral("sell"),   QStringLiteral("receive"),
        QStringLiteral("change"),   QStringLiteral("order"),   QStringLiteral("pay"),    QStringLiteral("cancel"),
        QStringLiteral("complete"), QStringLiteral("release"), QStringLiteral("launch"), QStringLiteral("publish"),
        QStringLiteral("deploy"),   QStringLiteral("update"),  QStringLiteral("delete"), QStringLiteral("install"),
        QStringLiteral("join"),     QStringLiteral("pass"),    QStringLiteral("fail"),   QStringLiteral("hire"),
        QStringLiteral("eat"),      QStringLiteral("drink"),   QStringLiteral("build"),  QStringLiteral("choose"),
        QStringLiteral("decide"),   QStringLiteral("quit"),    QStringLiteral("spend"),  QStringLiteral("move"),
        QStringLiteral("get"),      QStringLiteral("make"),    QStringLiteral("write"),  QStringLiteral("take"),
        QStringLiteral("catch"),    QStringLiteral("die"),     QStringLiteral("close"),  QStringLiteral("open"),
        QStringLiteral("start"),    QStringLiteral("stop"),    QStringLiteral("drop"),   QStringLiteral("raise"),
        QStringLiteral("increase"), QStringLiteral("reduce"),  QStringLiteral("grow"),   QStringLiteral("marry"),
        QStringLiteral("visit"),    QStringLiteral("meet"),    QStringLiteral("solve"),  QStringLiteral("upload"),
        QStringLiteral("download"), QStringLiteral("crash"),   QStringLiteral("sleep"),  QStringLiteral("go"),
        QStringLiteral("come"),     QStringLiteral("return"),  QStringLiteral("see"),    QStringLiteral("hear"),
    };
    // A multi-word English form is accepted whenever it is tagged v. A single word must appear
    // exactly in the list.
    if (token.english.contains(u' '))
        return token.is(u'v'); // a phrasal verb: "put off", "ran out of"
    return verbs.contains(token.english);
}

// A conjunction of condition or time, after which a past form is no finished action: "if you
// missed it"; "so" or "but" before a clause of its own is none.
bool opensCondition(const GlossToken &token)
{
    static const QStringList linking = {QStringLiteral("所以"), QStringLiteral("但是"), QStringLiteral("然后"),
                                        QStringLiteral("因为")};
    return token.is(u'c') && !linking.contains(token.chinese);
}

} // namespace

void GlossMood::requests(Tokens &clause)
{
    const std::size_t start = clauseStart(clause);
    if (start >= clause.size())
        return;
    GlossToken &first = clause[start];
    // The "and" sits just before the request and was skipped by clauseStart, so it is rendered
    // separately as 还有.
    if (start > 0 && clause[start - 1].isWord("and"))
        clause[start - 1].chinese = QStringLiteral("还有"); // ", and don't forget …"
    // Only the first token after the skipped prefix is checked, so a "don't" later in the clause
    // is left for other rules.
    if (first.isAnyOf({"do not", "don't"})) {
        first.chinese = QStringLiteral("别"); // "don't worry" → 别担心
    } else if (first.isWord("let us")) {
        // "let's take a break" → 我们休息一下吧
        first.chinese = QStringLiteral("我们");
        // Retagging as s makes 我们 read as the subject to later rules, such as the subject test in
        // completed.
        first.tags = QStringLiteral("s");
        GlossToken particle;
        particle.english = QStringLiteral("let us");
        particle.chinese = QStringLiteral("吧");
        particle.tags = QStringLiteral("f");
        // 吧 is appended at the end of the clause, so "let's take a break" ends in 吧 after every
        // other word.
        clause.push_back(particle);
    }
}

void GlossMood::plannedFuture(Tokens &clause)
{
    // The clause needs at least one future time token; without one, 在 stays as an action under
    // way.
    if (std::none_of(clause.begin(), clause.end(), isFutureTime))
        return;
    for (std::size_t i = 0; i + 1 < clause.size(); ++i) {
        // Needs an -ing token right after, so a 在 meaning location ("be at home") keeps its
        // reading.
        if (clause[i].isBe() && clause[i].chinese == u"在" && clause[i + 1].inflection == Inflection::ing)
            clause[i].chinese = QStringLiteral("要");
    }
}

void GlossMood::completed(Tokens &clause)
{
    for (std::size_t i = 0; i < clause.size(); ++i) {
        GlossToken &token = clause[i];
        // Skips tokens tagged x, non-past forms, tokens with empty Chinese, tokens that already
        // end in 了 or 过, and verbs that completes rejects.
        if (!token.is(u'v') || token.is(u'x') || token.inflection != Inflection::past || token.chinese.isEmpty()
            || token.chinese.endsWith(u'了') || token.chinese.endsWith(u'过') || !completes(token))
            continue;
        // Not after "be" (a passive), "have" (handled already) or a negation, and not without a
        // subject before it.
        bool plain =
            std::any_of(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(i), [](const GlossToken &t) {
                // A subject is any earlier token tagged s or n, or of unknown kind; "bought it"
                // with nothing before it gets no 了.
                return t.is(u's') || t.is(u'n') || t.kind == GlossToken::Kind::unknown;
            });
        // Looks back at most two tokens: for i = 5, b takes 4 and then 3. A "be", "have" form, a
        // 没/不/别 negation or a condition word in that window cancels 了, as in "didn't buy" or "if
        // you missed".
        for (std::size_t b = i; b-- > 0 && b + 3 > i;) {
            const GlossToken &before = clause[b];
            if (before.isBe() || before.isAnyOf({"have", "has", "had"}) || before.chinese.startsWith(u'没')
                || before.chinese.startsWith(u'不') || before.chinese.startsWith(u'别') || opensCondition(before))
                plain = false;
        }
        if (plain)
            token.chinese += u'了';
    }
}

void GlossMood::stateToCome(Tokens &clause)
{
    // Starts at 1 because a preceding token is needed as the modal.
    for (std::size_t i = 1; i < clause.size(); ++i) {
        GlossToken &state = clause[i];
        if (!state.english.startsWith(QStringLiteral("be ")) || !state.chinese.endsWith(u'了'))
            continue;
        // Steps back over silent tokens, but never past index 0, so the first token is tested even
        // when it is silent.
        std::size_t before = i - 1;
        while (before > 0 && clause[before].isSilent())
            --before;
        // after "will", "can", "should" … and their negations ("can't be late" → 不能迟到)
        const GlossToken &modal = clause[before];
        // "will be closed": "will" is tagged x, so 关了 loses 了 and becomes 关. Be and have forms are
        // excluded, so "is closed" keeps 关了.
        if ((modal.is(u'x') || modal.english.endsWith(QStringLiteral(" not"))) && !modal.isBe()
            && !modal.isAnyOf({"have", "has", "had"}))
            state.chinese.chop(1);
    }
}
