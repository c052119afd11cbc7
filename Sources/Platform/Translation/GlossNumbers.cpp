/*
 * Recognizes number phrases at a word position in a lower-cased word list and returns a Match
 * holding the number of words consumed, the Chinese text and a tag string. read tries the readers
 * in a fixed order: "in" spans, clock fractions, dates, labelled nouns, dollar and percent forms,
 * ages, colon times, ordinals after a determiner, and finally cardinals with what follows them.
 * readCardinal is the shared parser, returning the value, the words taken and whether the number
 * was spelled out. Spelled numbers come out as Chinese numerals through numeral, while digits are
 * kept as written.
 */
#include "Platform/Translation/GlossNumbers.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

using Match = GlossNumbers::Match;

// length counts the words consumed; spelled tells chinese() whether to convert the value or keep
// said.
struct Cardinal {
    qint64 value = 0;
    qsizetype length = 0;
    bool spelled = false;
    QString said; // digits as written ("1,000", "3.5")

    // Spelled numbers in Chinese numerals, written ones as written.
    QString chinese() const { return spelled ? GlossNumbers::numeral(value) : said; }
};

const QHash<QString, int> &smallNumbers()
{
    static const QHash<QString, int> table = {
        {QStringLiteral("zero"), 0},      {QStringLiteral("one"), 1},       {QStringLiteral("two"), 2},
        {QStringLiteral("three"), 3},     {QStringLiteral("four"), 4},      {QStringLiteral("five"), 5},
        {QStringLiteral("six"), 6},       {QStringLiteral("seven"), 7},     {QStringLiteral("eight"), 8},
        {QStringLiteral("nine"), 9},      {QStringLiteral("ten"), 10},      {QStringLiteral("eleven"), 11},
        {QStringLiteral("twelve"), 12},   {QStringLiteral("thirteen"), 13}, {QStringLiteral("fourteen"), 14},
        {QStringLiteral("fifteen"), 15},  {QStringLiteral("sixteen"), 16},  {QStringLiteral("seventeen"), 17},
        {QStringLiteral("eighteen"), 18}, {QStringLiteral("nineteen"), 19}, {QStringLiteral("twenty"), 20},
        {QStringLiteral("thirty"), 30},   {QStringLiteral("forty"), 40},    {QStringLiteral("fifty"), 50},
        {QStringLiteral("sixty"), 60},    {QStringLiteral("seventy"), 70},  {QStringLiteral("eighty"), 80},
        {QStringLiteral("ninety"), 90},
    };
    return table;
}

const QHash<QString, qint64> &scales()
{
    static const QHash<QString, qint64> table = {
        {QStringLiteral("hundred"), 100},
        {QStringLiteral("thousand"), 1000},
        {QStringLiteral("million"), 1000000},
        {QStringLiteral("billion"), 1000000000},
    };
    return table;
}

const QHash<QString, int> &ordinals()
{
    static const QHash<QString, int> table = {
        {QStringLiteral("first"), 1},       {QStringLiteral("second"), 2},       {QStringLiteral("third"), 3},
        {QStringLiteral("fourth"), 4},      {QStringLiteral("fifth"), 5},        {QStringLiteral("sixth"), 6},
        {QStringLiteral("seventh"), 7},     {QStringLiteral("eighth"), 8},       {QStringLiteral("ninth"), 9},
        {QStringLiteral("tenth"), 10},      {QStringLiteral("eleventh"), 11},    {QStringLiteral("twelfth"), 12},
        {QStringLiteral("thirteenth"), 13}, {QStringLiteral("fourteenth"), 14},  {QStringLiteral("fifteenth"), 15},
        {QStringLiteral("sixteenth"), 16},  {QStringLiteral("seventeenth"), 17}, {QStringLiteral("eighteenth"), 18},
        {QStringLiteral("nineteenth"), 19}, {QStringLiteral("twentieth"), 20},   {QStringLiteral("thirtieth"), 30},
    };
    return table;
}

int monthOf(const QString &word)
{
    static const QStringList months = {
        QStringLiteral("january"),   QStringLiteral("february"), QStringLiteral("march"),    QStringLiteral("april"),
        QStringLiteral("may"),       QStringLiteral("june"),     QStringLiteral("july"),     QStringLiteral("august"),
        QStringLiteral("september"), QStringLiteral("october"),  QStringLiteral("november"), QStringLiteral("december"),
    };
    // indexOf returns -1 for a non-month, so adding 1 gives 0; "may" gives 5.
    return static_cast<int>(months.indexOf(word)) + 1; // 0: not a month
}

// Spans of time: "minutes" → 分钟; an hour and a month take 个 after a number.
QString timeUnit(const QString &word)
{
    static const QHash<QString, QString> units = {
        {QStringLiteral("second"), QStringLiteral("秒")},   {QStringLiteral("minute"), QStringLiteral("分钟")},
        {QStringLiteral("hour"), QStringLiteral("个小时")}, {QStringLiteral("day"), QStringLiteral("天")},
        {QStringLiteral("week"), QStringLiteral("周")},     {QStringLiteral("month"), QStringLiteral("个月")},
        {QStringLiteral("year"), QStringLiteral("年")},
    };
    // A trailing s is dropped before the lookup, so "minutes" and "minute" both give 分钟.
    const QString singular = word.endsWith(u's') ? word.chopped(1) : word;
    return units.value(singular);
}

QString currency(const QString &word)
{
    static const QHash<QString, QString> units = {
        {QStringLiteral("dollar"), QStringLiteral("美元")}, {QStringLiteral("dollars"), QStringLiteral("美元")},
        {QStringLiteral("buck"), QStringLiteral("块")},     {QStringLiteral("bucks"), QStringLiteral("块")},
        {QStringLiteral("euro"), QStringLiteral("欧元")},   {QStringLiteral("euros"), QStringLiteral("欧元")},
        {QStringLiteral("pound"), QStringLiteral("英镑")},  {QStringLiteral("pounds"), QStringLiteral("英镑")},
        {QStringLiteral("yuan"), QStringLiteral("元")},     {QStringLiteral("rmb"), QStringLiteral("元")},
        {QStringLiteral("cent"), QStringLiteral("美分")},   {QStringLiteral("cents"), QStringLiteral("美分")},
    };
    return units.value(word);
}

// Nouns that a number follows as a label: "platform two" → 二号站台, "page ten" → 第十页.
QString labelled(const QString &noun)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("platform"), QStringLiteral("%1号站台")},
        {QStringLiteral("gate"), QStringLiteral("%1号登机口")},
        {QStringLiteral("room"), QStringLiteral("%1号房间")},
        {QStringLiteral("terminal"), QStringLiteral("%1号航站楼")},
        {QStringLiteral("line"), QStringLiteral("%1号线")},
        {QStringLiteral("bus"), QStringLiteral("%1路公交车")},
        {QStringLiteral("page"), QStringLiteral("第%1页")},
        {QStringLiteral("chapter"), QStringLiteral("第%1章")},
        {QStringLiteral("lesson"), QStringLiteral("第%1课")},
        {QStringLiteral("unit"), QStringLiteral("第%1单元")},
        {QStringLiteral("section"), QStringLiteral("第%1节")},
        {QStringLiteral("part"), QStringLiteral("第%1部分")},
        {QStringLiteral("step"), QStringLiteral("第%1步")},
        {QStringLiteral("question"), QStringLiteral("第%1题")},
        {QStringLiteral("exercise"), QStringLiteral("练习%1")},
        {QStringLiteral("item"), QStringLiteral("第%1项")},
        {QStringLiteral("slide"), QStringLiteral("第%1张幻灯片")},
        {QStringLiteral("episode"), QStringLiteral("第%1集")},
        {QStringLiteral("season"), QStringLiteral("第%1季")},
        {QStringLiteral("level"), QStringLiteral("第%1级")},
        {QStringLiteral("day"), QStringLiteral("第%1天")},
        {QStringLiteral("week"), QStringLiteral("第%1周")},
        {QStringLiteral("figure"), QStringLiteral("图%1")},
        {QStringLiteral("table"), QStringLiteral("表%1")},
    };
    return labels.value(noun);
}

QString word(const QStringList &words, qsizetype at)
{
    // Out-of-range positions, including -1 before the first word, give an empty string, so callers
    // can look ahead or behind without checking bounds.
    return at >= 0 && at < words.size() ? words[at] : QString();
}

// A number in digits: "240", "1,000", "3.5".
bool isDigits(const QString &w)
{
    // The first branch needs correctly grouped commas, so "1,000" and "12,345.6" match but "10,00"
    // does not; the second branch takes plain digits with an optional decimal part.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d+)?$|^\\d+(\\.\\d+)?$"));
    return digits.match(w).hasMatch();
}

// Round digits in the units Chinese counts in: 2000000 → 200万.
QString roundDigits(qint64 value)
{
    // Only exact multiples are shortened: 350000000 gives 3亿 only when divisible, so it falls to
    // 35000万; 12345 stays as digits.
    if (value >= 100000000 && value % 100000000 == 0)
        return QString::number(value / 100000000) + u'亿';
    if (value >= 10000 && value % 10000 == 0)
        return QString::number(value / 10000) + u'万';
    return QString::number(value);
}

std::optional<Cardinal> readCardinal(const QStringList &words, qsizetype from)
{
    const QString first = word(words, from);
    if (isDigits(first)) {
        // Commas are removed before conversion, and the cast to qint64 truncates, so a lone "3.5"
        // has value 3 while said keeps "3.5".
        const double said = QString(first).remove(u',').toDouble();
        Cardinal c{static_cast<qint64>(said), 1, false, first};
        // Only scales above a hundred combine with digits: "3.5 million" becomes 3500000, shown as
        // 350万, with length 2.
        if (const qint64 scale = scales().value(word(words, from + 1)); scale > 100) {
            c.value = std::llround(said * static_cast<double>(scale)); // "2 million", "3.5 million"
            c.said = roundDigits(c.value);
            c.length = 2;
        }
        return c;
    }
    qint64 total = 0;
    qint64 current = 0;
    qsizetype at = from;
    qsizetype end = from; // one past the last number word taken
    bool any = false;
    // The article only counts before a scale word, so "a hundred" reads as 1 × 100 over two words.
    if (first == u"a" && scales().contains(word(words, from + 1))) {
        current = 1; // "a hundred"
        ++at;
    }
    for (; at < words.size(); ++at) {
        const QString &w = words[at];
        // "and" is skipped only after a whole hundred and before a small number. In "two hundred
        // and forty", current is 200, so forty is added to make 240.
        if (w == u"and" && any && current % 100 == 0 && smallNumbers().contains(word(words, at + 1)))
            continue; // "two hundred and forty"
        // Hyphenated parts are read as if they were separate words, so "twenty-five" works like
        // "twenty five". A word is taken only if all its parts are.
        const QStringList parts = w.split(u'-');
        bool taken = true;
        qint64 value = current;
        for (const QString &part : parts) {
            if (const auto it = smallNumbers().constFind(part); it != smallNumbers().cend()) {
                const int n = *it;
                // low is the last two digits so far. For "twenty five", low is 20 and n is 5, so
                // they join into 25; for "three thirty", low is 3, so the word is refused and 3
                // ends the number.
                const qint64 low = value % 100;
                // "twenty five" goes on; "three thirty" and "five five" are two numbers.
                if (low != 0 && !(low % 10 == 0 && low >= 20 && n < 10)) {
                    taken = false;
                    break;
                }
                value += n;
            } else if (const qint64 scale = scales().value(part); scale > 0 && (any || value > 0)) {
                if (scale == 100) {
                    // Hundred multiplies the current group only: "two hundred" gives 200, which
                    // can still take tens and units.
                    value = (value == 0 ? 1 : value) * 100;
                } else {
                    // Thousand, million and billion close the group into total. "two thousand five
                    // hundred" gives 2000 + 500.
                    total += (value == 0 ? 1 : value) * scale;
                    value = 0;
                }
            } else {
                taken = false;
                break;
            }
        }
        if (!taken)
            break;
        current = value;
        any = true;
        end = at + 1;
    }
    if (!any)
        return std::nullopt;
    // end marks the last word actually taken, so a skipped "and" with nothing after it is not
    // counted.
    return Cardinal{total + current, end - from, true, {}};
}

std::optional<int> readOrdinal(const QString &w)
{
    // Only one or two digits with an English ordinal suffix count, as in "21st"; the suffix is not
    // checked against the number.
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,2})(st|nd|rd|th)$"));
    if (const QRegularExpressionMatch m = digits.match(w); m.hasMatch())
        return m.captured(1).toInt();
    if (const auto it = ordinals().constFind(w); it != ordinals().cend())
        return *it;
    const QStringList parts = w.split(u'-'); // "twenty-first"
    // "twenty-first" is 20 + 1; the second part must be an ordinal below ten.
    if (parts.size() == 2 && smallNumbers().value(parts[0]) >= 20 && ordinals().value(parts[1]) > 0
        && ordinals().value(parts[1]) < 10)
        return smallNumbers().value(parts[0]) + ordinals().value(parts[1]);
    return std::nullopt;
}

// An ordinal of one or two words at `from`: "21st", "third", "twenty first".
std::optional<std::pair<int, qsizetype>> readOrdinalWords(const QStringList &words, qsizetype from)
{
    const int tens = smallNumbers().value(word(words, from));
    // A round tens word followed by a unit ordinal forms the two-word "twenty first" (21, length
    // 2). Otherwise a single ordinal word is tried.
    if (tens >= 20 && tens % 10 == 0) {
        if (const auto unit = readOrdinal(word(words, from + 1)); unit && *unit < 10)
            return std::pair{tens + *unit, qsizetype{2}};
    }
    if (const auto n = readOrdinal(word(words, from)))
        return std::pair{*n, qsizetype{1}};
    return std::nullopt;
}

QString date(int month, int day, int year)
{
    // The year is left out when 0 and the day when 0, so date(6, 0, 0) gives 6月 and date(6, 3,
    // 2026) gives 2026年6月3日.
    QString text = year > 0 ? QString::number(year) + u'年' : QString();
    text += QString::number(month) + u'月';
    if (day > 0)
        text += QString::number(day) + u'日';
    return text;
}

bool isYear(const Cardinal &c)
{
    // Only four written digits from 1900 to 2100 count; a spelled-out year never does.
    return !c.spelled && c.said.size() == 4 && c.value >= 1900 && c.value <= 2100;
}

// 9 am → 上午9点, 9 pm → 晚上9点, with minutes when given.
QString clock(int hour, int minute, const QString &half)
{
    QString part;
    // pm splits by hour: 12 is 中午, 1 to 5 is 下午, and later hours are 晚上. Without am or pm there is
    // no prefix.
    if (half == u"am")
        part = QStringLiteral("上午");
    else if (half == u"pm")
        part = hour == 12 ? QStringLiteral("中午") : hour < 6 ? QStringLiteral("下午") : QStringLiteral("晚上");
    // 30 minutes is 半 ("9:30" gives 9点半); other minutes take 分, and 0 adds nothing.
    QString text = part + QString::number(hour) + u'点';
    if (minute == 30)
        text += u'半';
    else if (minute > 0)
        text += QString::number(minute) + u'分';
    return text;
}

// "at three thirty", "9:30 am", "nine o'clock", "7 pm".
std::optional<Match> clockTime(const QStringList &words, qsizetype from, const Cardinal &hour)
{
    const QString said = word(words, from);
    static const QRegularExpression colon(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    int h = static_cast<int>(hour.value);
    int minute = 0;
    qsizetype length = hour.length;
    // A colon form supplies both hour and minute and replaces the hour passed in, counting as one
    // word.
    if (const QRegularExpressionMatch m = colon.match(said); m.hasMatch()) {
        h = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        length = 1;
    } else if (hour.spelled && hour.value <= 12 && word(words, from - 1) == u"at") {
        if (const auto minutes = readCardinal(words, from + length);
            minutes && minutes->value >= 10 && minutes->value < 60 && minutes->spelled) {
            minute = static_cast<int>(minutes->value);
            length += minutes->length;
        }
    }
    const QString next = word(words, from + length);
    const bool half = next == u"am" || next == u"pm";
    const bool oclock = next == u"o'clock" || next == u"oclock";
    // With no am, pm or o'clock, a time needs minutes. "at three" alone is no time, but "9:30" is.
    if (h > 24 || minute >= 60 || (!half && !oclock && minute == 0))
        return std::nullopt;
    QString text = clock(h, minute, half ? next : QString());
    // A spelled hour is shown as a numeral: "at three thirty pm" gives 下午3点半, then 下午三点半.
    if (hour.spelled && !said.contains(u':'))
        text.replace(QString::number(h), GlossNumbers::numeral(h));
    return Match{length + (half || oclock ? 1 : 0), text, QStringLiteral("k")};
}

// "half past seven", "quarter to nine".
std::optional<Match> pastOrTo(const QStringList &words, qsizetype from)
{
    const QString first = word(words, from);
    const QString second = word(words, from + 1);
    // Only "half past" and "quarter past/to" are accepted, and "half to" is rejected just below.
    if ((first != u"half" && first != u"quarter") || (second != u"past" && second != u"to"))
        return std::nullopt;
    const auto hour = readCardinal(words, from + 2);
    if (!hour || hour->value < 1 || hour->value > 12 || (first == u"half" && second == u"to"))
        return std::nullopt;
    const auto hourText = [&](qint64 h) { return hour->spelled ? GlossNumbers::numeral(h) : QString::number(h); };
    QString text;
    // "quarter to" names the next hour, so the hour before is used, with one wrapping to twelve:
    // "quarter to one" gives 十二点三刻.
    if (first == u"half")
        text = hourText(hour->value) + QStringLiteral("点半");
    else if (second == u"past")
        text = hourText(hour->value) + QStringLiteral("点一刻");
    else
        text = hourText(hour->value == 1 ? 12 : hour->value - 1) + QStringLiteral("点三刻");
    return Match{2 + hour->length, text, QStringLiteral("k")};
}

// "May 21st", "June 3 2026", "the third of June", "in May".
std::optional<Match> dateAt(const QStringList &words, qsizetype from)
{
    qsizetype at = from;
    // "the" is skipped only for the "the third of June" form. The month-first form reads from the
    // original position.
    if (word(words, at) == u"the")
        ++at;
    // "the third of June" consumes four words and gives 6月3日 with no year.
    if (const auto ordinal = readOrdinalWords(words, at); ordinal && word(words, at + ordinal->second) == u"of") {
        const int month = monthOf(word(words, at + ordinal->second + 1));
        if (month > 0 && ordinal->first <= 31)
            return Match{at + ordinal->second + 2 - from, date(month, ordinal->first, 0), QStringLiteral("t")};
    }
    // When the word at from is "the", monthOf gives 0, so nothing else is read.
    const int month = monthOf(word(words, from));
    if (month == 0)
        return std::nullopt;
    qsizetype length = 1;
    int day = 0;
    int year = 0;
    // The day may be an ordinal ("May 21st") or written digits from 1 to 31; spelled cardinals are
    // not taken as days.
    if (const auto ordinal = readOrdinalWords(words, from + 1); ordinal && ordinal->first <= 31) {
        day = ordinal->first;
        length += ordinal->second;
    } else if (const auto number = readCardinal(words, from + 1);
               number && !number->spelled && number->value >= 1 && number->value <= 31) {
        day = static_cast<int>(number->value);
        length += number->length;
    }
    // A year follows only as four written digits: "June 3 2026" takes three words.
    if (const auto number = readCardinal(words, from + length); number && isYear(*number)) {
        year = static_cast<int>(number->value);
        length += number->length;
    }
    // "may" and "march" alone are more often a verb; a month alone follows a word of time.
    static const QStringList before = {QStringLiteral("in"),    QStringLiteral("since"), QStringLiteral("until"),
                                       QStringLiteral("by"),    QStringLiteral("of"),    QStringLiteral("early"),
                                       QStringLiteral("late"),  QStringLiteral("next"),  QStringLiteral("last"),
                                       QStringLiteral("every"), QStringLiteral("from"),  QStringLiteral("this")};
    // Only March and May alone need one of these words before them; "in May" gives 5月, and "may I"
    // gives no date.
    if (day == 0 && year == 0 && (month == 3 || month == 5) && !before.contains(word(words, from - 1)))
        return std::nullopt;
    return Match{length, date(month, day, year), QStringLiteral("t")};
}

std::optional<Match> afterCardinal(const QStringList &words, qsizetype from, const Cardinal &n)
{
    const qsizetype next = from + n.length;
    const QString unit = word(words, next);
    // The currency word directly after the number decides the unit, and the number keeps its own
    // form: "five dollars" gives 五美元.
    if (const QString money = currency(unit); !money.isEmpty()) {
        QString text = n.chinese() + money;
        qsizetype length = n.length + 1;
        // "five dollars and twenty cents" adds 二十美分 and consumes five words. When no cents follow,
        // "and" is left unread.
        if (word(words, next + 1) == u"and" && money != u"美分") {
            if (const auto cents = readCardinal(words, next + 2);
                cents && currency(word(words, next + 2 + cents->length)) == u"美分") {
                text += cents->chinese() + QStringLiteral("美分");
                length += 2 + cents->length;
            }
        }
        return Match{length, text, QStringLiteral("nm")};
    }
    if (unit == u"percent" || (unit == u"per" && word(words, next + 1) == u"cent")) {
        const qsizetype length = n.length + (unit == u"per" ? 2 : 1);
        // A spelled percentage is written in Chinese order: "fifty percent" gives 百分之五十, while "50
        // percent" gives 50%.
        return Match{length, n.spelled ? QStringLiteral("百分之") + n.chinese() : n.chinese() + u'%',
                     QStringLiteral("nm")};
    }
    if ((unit == u"years" || unit == u"year") && word(words, next + 1) == u"old")
        return Match{n.length + 2, n.chinese() + u'岁', QStringLiteral("fm")};
    if (const QString span = timeUnit(unit); !span.isEmpty() && word(words, next + 1) == u"ago") {
        // Spelled two is written 两 before a unit, so "two years ago" gives 两年前.
        const QString count = n.spelled && n.value == 2 ? QStringLiteral("两") : n.chinese();
        return Match{n.length + 2, count + span + u'前', QStringLiteral("tm")};
    }
    // Clock times are tried after the units, so "5 pm" needs am, pm, o'clock or minutes to match.
    if (auto time = clockTime(words, from, n))
        return time;
    // A lone year takes 年 only after one of these words, so "in 2020" gives 2020年 while "2020
    // people" is left for the plain cardinal reading.
    if (isYear(n) && (n.length == 1)) {
        static const QStringList before = {QStringLiteral("in"),     QStringLiteral("since"), QStringLiteral("by"),
                                           QStringLiteral("until"),  QStringLiteral("from"),  QStringLiteral("of"),
                                           QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("to")};
        if (before.contains(word(words, from - 1)))
            return Match{1, n.said + u'年', QStringLiteral("t")};
    }
    return std::nullopt;
}

} // namespace

QString GlossNumbers::numeral(qint64 value)
{
    static const std::array<QChar, 10> digits = {u'零', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};
    static const std::array<QString, 4> units = {QString(), QStringLiteral("十"), QStringLiteral("百"),
                                                 QStringLiteral("千")};
    if (value == 0)
        return QStringLiteral("零");
    // Four digits, with 零 for a gap (and for missing leading digits after a higher group).
    const auto section = [&](qint64 n, bool padded) {
        QString out;
        bool zero = false;
        static constexpr std::array<qint64, 4> powers = {1, 10, 100, 1000};
        for (int pos = 3; pos >= 0; --pos) {
            const qint64 d = n / powers[static_cast<std::size_t>(pos)] % 10;
            if (d == 0) {
                // A zero is remembered once a digit has been written, or when padded, and it
                // becomes a single 零 before the next nonzero digit: 105 gives 一百零五. Trailing zeros
                // write nothing.
                zero = zero || !out.isEmpty() || padded;
                continue;
            }
            if (zero)
                out += u'零';
            zero = false;
            out += digits[static_cast<std::size_t>(d)] + units[static_cast<std::size_t>(pos)];
        }
        return out;
    };
    QString out;
    // The value is split into groups of 亿, 万 and units; the 亿 part recurses, so values above 9999亿
    // still group correctly.
    const qint64 yi = value / 100000000;
    const qint64 wan = value / 10000 % 10000;
    const qint64 low = value % 10000;
    if (yi > 0)
        out += numeral(yi) + u'亿';
    // When the 万 group is empty between 亿 and a nonzero low group, a single 零 bridges them:
    // 100000005 gives 一亿零五.
    if (wan > 0)
        out += section(wan, !out.isEmpty()) + u'万';
    else if (yi > 0 && low > 0)
        out += u'零';
    if (low > 0)
        out += section(low, !out.isEmpty() && !out.endsWith(u'零'));
    // Ten to nineteen drop the leading 一: 一十五 becomes 十五.
    if (out.startsWith(QStringLiteral("一十")))
        out.remove(0, 1);
    // A leading 二 before 千, 万 or 亿 becomes 两, as in 两千 and 两万. 二百 and 二十 stay.
    if (out.size() > 1 && out.front() == u'二' && (out[1] == u'千' || out[1] == u'万' || out[1] == u'亿'))
        out.front() = u'两';
    return out;
}

std::optional<GlossNumbers::Match> GlossNumbers::read(const QStringList &words, qsizetype from)
{
    const QString first = word(words, from);
    if (first.isEmpty())
        return std::nullopt;
    // At "in", only a span with a count can match ("in five minutes" gives 五分钟后, length 3), and
    // every other reading at this position is refused. "… ago" after the span is left unmatched.
    if (first == u"in") {
        // "in five minutes" → 五分钟后
        if (const auto n = readCardinal(words, from + 1)) {
            const QString span = timeUnit(word(words, from + 1 + n->length));
            if (!span.isEmpty() && word(words, from + 2 + n->length) != u"ago") {
                const QString count = n->spelled && n->value == 2 ? QStringLiteral("两") : n->chinese();
                return Match{n->length + 2, count + span + u'后', QStringLiteral("tm")};
            }
        }
        return std::nullopt;
    }
    // The order of these readers matters: fractions and dates come before cardinals, so "half past
    // seven" and "May 21st" are not taken apart by the cardinal reader.
    if (auto time = pastOrTo(words, from))
        return time;
    if (auto day = dateAt(words, from))
        return day;
    // A labelled noun followed by a number from 1 to 9999 matches: "platform two" gives 二号站台, and
    // "page 10" keeps its digits as 第10页. Otherwise the noun ends the search here.
    if (const QString label = labelled(first); !label.isEmpty()) {
        if (const auto n = readCardinal(words, from + 1); n && n->value > 0 && n->value < 10000)
            return Match{1 + n->length, label.arg(n->chinese()), QStringLiteral("n")};
        return std::nullopt;
    }
    // The dollar sign is stripped on a copy of the list, so "$2 million" still reads the scale and
    // gives 200万美元.
    if (first.startsWith(u'$') && isDigits(first.mid(1))) {
        QStringList amount = words;
        amount[from] = first.mid(1);
        if (const auto n = readCardinal(amount, from))
            return Match{n->length, n->chinese() + QStringLiteral("美元"), QStringLiteral("nm")};
    }
    if (first.endsWith(u'%') && isDigits(first.chopped(1)))
        return Match{1, first, QStringLiteral("nm")};
    // Accepts "5-year-old" and "five-years-old"; a spelled part must be a single number word, read
    // as a one-word list.
    static const QRegularExpression aged(QStringLiteral("^(\\d+|[a-z]+)-years?-old$"));
    if (const QRegularExpressionMatch m = aged.match(first); m.hasMatch()) {
        const auto n = readCardinal(QStringList{m.captured(1)}, 0);
        if (n)
            return Match{1, n->chinese() + QStringLiteral("岁的"), QStringLiteral("a")};
    }
    static const QRegularExpression colon(QStringLiteral("^\\d{1,2}:\\d{2}$"));
    if (colon.match(first).hasMatch()) {
        const auto time = clockTime(words, from, Cardinal{0, 1, false, first});
        // A colon time with no am or pm is still a time and is kept as written with the tag k.
        return time ? time : std::optional<Match>(Match{1, first, QStringLiteral("k")});
    }
    // An ordinal after a determiner: "the second meeting" → 第二个会议.
    static const QStringList determiners = {QStringLiteral("the"),   QStringLiteral("my"),  QStringLiteral("your"),
                                            QStringLiteral("our"),   QStringLiteral("his"), QStringLiteral("her"),
                                            QStringLiteral("their"), QStringLiteral("its")};
    // Spelled ordinals need a determiner before them ("the second meeting" gives 第二), while
    // ordinals with digits such as "21st" need none and keep their digits (第21).
    if (const auto ordinal = readOrdinalWords(words, from);
        ordinal && (determiners.contains(word(words, from - 1)) || first.front().isDigit())) {
        const QString n = first.front().isDigit() ? QString::number(ordinal->first) : numeral(ordinal->first);
        return Match{ordinal->second, u'第' + n, QStringLiteral("mo")};
    }
    const auto n = readCardinal(words, from);
    if (!n)
        return std::nullopt;
    if (auto special = afterCardinal(words, from, *n))
        return special;
    // A spelled "one" on its own is refused, while "one hundred" or "one dollar" match through the
    // readers above.
    if (n->spelled && n->length == 1 && n->value == 1)
        return std::nullopt; // "one of", "this one": the dictionary's
    // Spelled two alone becomes 两, as in "two books"; other values use chinese(), so digits stay
    // as written.
    return Match{n->length, n->spelled && n->value == 2 ? QStringLiteral("两") : n->chinese(), QStringLiteral("m")};
}
