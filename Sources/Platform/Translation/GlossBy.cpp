#include "Platform/Translation/GlossBy.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

using Tokens = GlossBy::Tokens;

std::size_t nextSpoken(const Tokens &tokens, std::size_t from)
{
    while (from < tokens.size() && tokens[from].isSilent())
        ++from;
    return from;
}

// A verb (or "up", "down") whose "by" may give the amount of a change: "rose by", "won by".
bool changes(const GlossToken &token)
{
    static const QStringList verbs = {
        QStringLiteral("rise"),      QStringLiteral("grow"),    QStringLiteral("increase"),  QStringLiteral("fall"),
        QStringLiteral("drop"),      QStringLiteral("cut"),     QStringLiteral("decrease"),  QStringLiteral("decline"),
        QStringLiteral("reduce"),    QStringLiteral("raise"),   QStringLiteral("jump"),      QStringLiteral("climb"),
        QStringLiteral("shrink"),    QStringLiteral("lower"),   QStringLiteral("improve"),   QStringLiteral("expand"),
        QStringLiteral("gain"),      QStringLiteral("lose"),    QStringLiteral("sink"),      QStringLiteral("slip"),
        QStringLiteral("go up"),     QStringLiteral("go down"), QStringLiteral("up"),        QStringLiteral("down"),
        QStringLiteral("extend"),    QStringLiteral("shorten"), QStringLiteral("slow down"), QStringLiteral("speed up"),
        QStringLiteral("overrun"),   QStringLiteral("exceed"),  QStringLiteral("beat"),      QStringLiteral("miss"),
        QStringLiteral("outnumber"), QStringLiteral("delay"),   QStringLiteral("push back"), QStringLiteral("soar"),
        QStringLiteral("plunge"),    QStringLiteral("boost"),   QStringLiteral("lift"),      QStringLiteral("slash"),
        QStringLiteral("drop by"),   QStringLiteral("win"),
    };
    return token.kind == GlossToken::Kind::phrase && verbs.contains(token.english);
}

// The sense of a verb of change when it changes an amount: "dropped by 3 percent" is no visit,
// and "the team grew by two" no growing up.
QString amountSense(const GlossToken &verb)
{
    static const QHash<QString, QString> senses = [] {
        QHash<QString, QString> table;
        const auto add = [&](const QString &chinese, std::initializer_list<const char *> verbs) {
            for (const char *v : verbs)
                table.insert(QLatin1String(v), chinese);
        };
        add(QStringLiteral("下降"),
            {"fall", "drop", "drop by", "go down", "decline", "decrease", "sink", "slip", "down"});
        add(QStringLiteral("上涨"), {"jump", "soar", "climb", "up"});
        add(QStringLiteral("增加"), {"grow", "increase", "gain", "expand"});
        add(QStringLiteral("减少"), {"cut", "reduce", "lower", "slash", "shrink"});
        add(QStringLiteral("提高"), {"raise", "boost", "lift"});
        return table;
    }();
    return senses.value(verb.english, verb.chinese);
}

// A number, a share or money, or a word of amount: what a change is measured in.
bool isAmount(const GlossToken &token)
{
    return (token.is(u'm') && !token.is(u't') && !token.is(u'k'))
           || token.isAnyOf({"half", "third", "quarter", "a lot", "a little", "a bit", "much", "far", "twice"});
}

// A word that makes an amount approximate or a bound: "by about 10 percent", "by almost half".
bool approximates(const GlossToken &token)
{
    return token.isAnyOf({"about", "almost", "nearly", "around", "roughly", "approximately", "over", "just", "only",
                          "exactly", "more than", "less than", "at least", "up to", "at most"});
}

// A word of the time phrase after "by": "Friday", "next week", "5 pm", and a part of the day
// after them ("afternoon"). "by now" and "by then" name no deadline.
bool isTimeWord(const GlossToken &token)
{
    return ((token.is(u't') || token.is(u'k')) && !token.isAnyOf({"now", "then"}))
           || token.isAnyOf({"morning", "afternoon", "evening", "night", "noon", "midnight", "lunchtime"});
}

} // namespace

void GlossBy::amountOfChange(Tokens &clause)
{
    for (std::size_t i = 1; i < clause.size(); ++i) {
        const bool phrasal = clause[i].isWord("drop by"); // read as a visit ("drop by the office")
        if (!clause[i].isWord("by") && !phrasal)
            continue;
        std::size_t amount = nextSpoken(clause, i + 1);
        while (amount < clause.size() && approximates(clause[amount]))
            amount = nextSpoken(clause, amount + 1); // "by about 10 percent"
        if (amount >= clause.size() || !isAmount(clause[amount]))
            continue;
        if (clause[amount].isWord("third"))
            clause[amount].chinese = QStringLiteral("三分之一"); // "by a third"
        else if (clause[amount].isWord("quarter"))
            clause[amount].chinese = QStringLiteral("四分之一");
        if (phrasal) {
            clause[i].chinese =
                amountSense(clause[i])
                + (clause[i].inflection == EnglishLemmatizer::Inflection::past ? QStringLiteral("了") : QString());
            continue;
        }
        // The verb, with at most its object between it and "by": "cut costs by 10 percent".
        int looked = 0;
        for (std::size_t b = i; b-- > 0 && looked < 4;) {
            GlossToken &verb = clause[b];
            if (verb.isSilent())
                continue;
            ++looked;
            if (!changes(verb))
                continue;
            clause[i].chinese.clear();
            clause[i].tags = QStringLiteral("f");
            verb.chinese = amountSense(verb);
            if (verb.inflection == EnglishLemmatizer::Inflection::past && verb.is(u'v')
                && !verb.chinese.endsWith(u'了'))
                verb.chinese += u'了';
            break;
        }
    }
}

void GlossBy::deadline(Tokens &clause)
{
    for (std::size_t i = 0; i < clause.size(); ++i) {
        GlossToken &by = clause[i];
        // "by" alone, or a phrase of it already saying the deadline ("by friday" 周五之前).
        const bool phrase = by.english.startsWith(QStringLiteral("by ")) && by.chinese.endsWith(QStringLiteral("之前"));
        if (!by.isWord("by") && !phrase)
            continue;
        std::size_t end = i + 1;
        Tokens times;
        QString english = QStringLiteral("by");
        for (std::size_t t = nextSpoken(clause, end); t < clause.size() && isTimeWord(clause[t]);
             t = nextSpoken(clause, end)) {
            times.push_back(clause[t]);
            english += u' ' + clause[t].english;
            end = t + 1;
        }
        if (times.empty())
            continue;
        // the day before the clock time: "by 10 am tomorrow" → 明天上午10点之前
        std::stable_partition(times.begin(), times.end(), [](const GlossToken &t) { return !t.is(u'k'); });
        QString chinese = phrase ? by.chinese.chopped(2) : QString();
        for (const GlossToken &t : times)
            chinese += t.chinese;
        by.chinese = chinese + QStringLiteral("之前");
        by.english = phrase ? by.english + english.mid(2) : english;
        by.tags = QStringLiteral("t");
        clause.erase(clause.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     clause.begin() + static_cast<std::ptrdiff_t>(end));
    }
}
