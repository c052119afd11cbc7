/*
 * Tests GlossNumbers in two ways. numeral turns a qint64 into Chinese numerals. read scans a word
 * list from a start index and returns an optional Match holding the Chinese text, a tag string and
 * the number of words it consumed. expressions rows give the words, the start index and the
 * expected chinese, tags and length. notNumbers rows are word lists on which read must return
 * nothing, so those words are left to the dictionary.
 */
#include "Platform/Translation/GlossNumbers.h"

#include <QtTest>

class TestGlossNumbers : public QObject {
    Q_OBJECT

private slots:
    // The rows pin down several rules. A teen has no leading 一. A run of zeros inside the number
    // gives one 零. 两 goes before 千. Large values are grouped by 万 and 亿: 2000000 is 200 of 万, 二百万,
    // and 300000001 is 三亿零一, with a single 零 for the seven zeros.
    void numerals_data()
    {
        // The value column is qint64, and QFETCH must use the same type.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64{0} << "零";
        QTest::newRow("teen without 一") << qint64{15} << "十五";
        QTest::newRow("hundreds") << qint64{240} << "二百四十";
        QTest::newRow("gap") << qint64{205} << "二百零五";
        QTest::newRow("ten thousands") << qint64{10005} << "一万零五";
        QTest::newRow("两 before 千") << qint64{2000} << "两千";
        QTest::newRow("millions") << qint64{2000000} << "二百万";
        QTest::newRow("hundred millions") << qint64{300000001} << "三亿零一";
    }

    void numerals()
    {
        QFETCH(qint64, value);
        QTEST(GlossNumbers::numeral(value), "expected");
    }

    // Words as GlossDictionary splits a sentence: lower case, "9 a.m." already "9 am".
    void expressions_data()
    {
        // expressions splits the words on single spaces, so "9 am" arrives as two words and "$45"
        // as one.
        QTest::addColumn<QString>("words");
        // from is the index where reading starts. For "at 9 am", from is 1, so "at" is skipped and
        // the length of 2 counts only "9" and "am".
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("chinese");
        // The tags are compared as a whole string, and their letters are not interpreted here.
        QTest::addColumn<QString>("tags");
        // length is the number of words consumed from from. For example, "two hundred and forty
        // dollars" uses all 5 words.
        QTest::addColumn<int>("length");
        QTest::newRow("money in words") << "two hundred and forty dollars" << 0 << "二百四十美元"
                                        << "nm" << 5;
        QTest::newRow("dollars and cents") << "fifteen dollars and fifty cents" << 0 << "十五美元五十美分"
                                           << "nm" << 5;
        QTest::newRow("dollar sign") << "$45" << 0 << "45美元"
                                     << "nm" << 1;
        // Digits with "million" are rescaled to 万: 2 million becomes 200万.
        QTest::newRow("round digits") << "2 million dollars" << 0 << "200万美元"
                                      << "nm" << 3;
        QTest::newRow("percent in words") << "twelve percent" << 0 << "百分之十二"
                                          << "nm" << 2;
        // "per cent" spans two words, so the digits and the sign take 3 words and give 12%.
        QTest::newRow("percent in digits") << "12 per cent" << 0 << "12%"
                                           << "nm" << 3;
        QTest::newRow("age") << "25 years old" << 0 << "25岁"
                             << "fm" << 3;
        // The a.m. or p.m. part comes first as 上午 or 晚上, followed by the hour with 点.
        QTest::newRow("morning") << "at 9 am" << 1 << "上午9点"
                                 << "k" << 2;
        QTest::newRow("evening") << "at 7 pm" << 1 << "晚上7点"
                                 << "k" << 2;
        QTest::newRow("afternoon with minutes") << "3:30 pm" << 0 << "下午3点半"
                                                << "k" << 2;
        QTest::newRow("said hour and minutes") << "at three thirty" << 1 << "三点半"
                                               << "k" << 2;
        QTest::newRow("o'clock") << "nine o'clock" << 0 << "九点"
                                 << "k" << 2;
        QTest::newRow("half past") << "half past seven" << 0 << "七点半"
                                   << "k" << 3;
        // "quarter to nine" counts from the previous hour: 八点 and 45 minutes, written as 三刻.
        QTest::newRow("quarter to") << "quarter to nine" << 0 << "八点三刻"
                                    << "k" << 3;
        QTest::newRow("month and ordinal") << "may 21st" << 0 << "5月21日"
                                           << "t" << 2;
        // The month-day-year input is reordered year first: 2026年6月3日.
        QTest::newRow("month, day, year") << "june 3 2026" << 0 << "2026年6月3日"
                                          << "t" << 3;
        QTest::newRow("ordinal of month") << "the third of june" << 0 << "6月3日"
                                          << "t" << 4;
        // A spelled ordinal over two words, "twenty first", plus "of march" makes 4 words.
        QTest::newRow("spelled ordinal of month") << "twenty first of march" << 0 << "3月21日"
                                                  << "t" << 4;
        QTest::newRow("month after in") << "in may" << 1 << "5月"
                                        << "t" << 1;
        // Starting after "in", only the year itself is read, so the length is 1.
        QTest::newRow("year after in") << "in 2025" << 1 << "2025年"
                                       << "t" << 1;
        QTest::newRow("span ago") << "twenty minutes ago" << 0 << "二十分钟前"
                                  << "tm" << 3;
        // For a span, read starts at "in" itself and consumes it, so the length is 3 and 后 marks
        // time to come.
        QTest::newRow("span to come") << "in two hours" << 0 << "两个小时后"
                                      << "tm" << 3;
        QTest::newRow("platform") << "platform two" << 0 << "二号站台"
                                  << "n" << 2;
        QTest::newRow("page") << "page 10" << 0 << "第10页"
                              << "n" << 2;
        // Only "second" is read, giving 第二. The noun after it is left unread.
        QTest::newRow("ordinal after the") << "the second meeting" << 1 << "第二"
                                           << "mo" << 1;
        QTest::newRow("plain number") << "three meetings" << 0 << "三"
                                      << "m" << 1;
        // "two" alone before a noun becomes 两, while "platform two" above keeps 二.
        QTest::newRow("two alone") << "two books" << 0 << "两"
                                   << "m" << 1;
        QTest::newRow("a hundred") << "a hundred people" << 0 << "一百"
                                   << "m" << 2;
        QTest::newRow("hyphenated") << "twenty-five" << 0 << "二十五"
                                    << "m" << 1;
        // Two numbers said one after the other are not merged. Only the first is read.
        QTest::newRow("two numbers said apart") << "five five" << 0 << "五"
                                                << "m" << 1;
    }

    void expressions()
    {
        QFETCH(QString, words);
        QFETCH(int, from);
        const std::optional<GlossNumbers::Match> match = GlossNumbers::read(words.split(u' '), from);
        // QVERIFY returns from the test before match is dereferenced if read found nothing.
        QVERIFY(match);
        QTEST(match->chinese, "chinese");
        QTEST(match->tags, "tags");
        // The length is cast to int to match the column type.
        QTEST(static_cast<int>(match->length), "length");
    }

    // Words that only look like numbers stay with the dictionary.
    void notNumbers_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("from");
        // In "one of", the word "one" is left to the dictionary rather than read as a number.
        QTest::newRow("one of") << "one of them" << 0;
        QTest::newRow("may as a verb") << "we may go" << 1;
        QTest::newRow("march as a verb") << "they march" << 1;
        QTest::newRow("first as an adverb") << "first wash it" << 0;
        // From index 2, "second" after "a" means a moment of time, not an ordinal.
        QTest::newRow("a second as time") << "wait a second" << 2;
        QTest::newRow("page without a number") << "the page" << 1;
        // "in" without a span after it is not read.
        QTest::newRow("in without a span") << "in the room" << 0;
        // "hundred" with no number or "a" before it is not a number.
        QTest::newRow("hundred alone") << "hundred" << 0;
    }

    void notNumbers()
    {
        QFETCH(QString, words);
        QFETCH(int, from);
        QVERIFY(!GlossNumbers::read(words.split(u' '), from));
    }
};

QTEST_GUILESS_MAIN(TestGlossNumbers)
#include "tst_GlossNumbers.moc"
