/*
 * Tests MeasureWords::numberBefore, which takes a Chinese number and a Chinese noun and returns
 * the number followed by the measure word that the noun takes, or the number unchanged. The rows
 * cover the default 个, 二 turning into 两, the longest matching noun ending, units that take no
 * measure word, digits, ordinals and numbers that already carry a measure word.
 */
#include "Platform/Translation/MeasureWords.h"

#include <QtTest>

class TestMeasureWords : public QObject {
    Q_OBJECT

private slots:
    void numberBeforeNoun_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default 个") << "三"
                                    << "会议"
                                    << "三个";
        QTest::newRow("books, two as 两") << "二"
                                          << "书"
                                          << "两本";
        // 笔记本电脑 matches on a longer ending than a shorter one would, and that ending selects 台.
        QTest::newRow("the longest ending wins") << "一"
                                                 << "笔记本电脑"
                                                 << "一台";
        // A unit such as 天 takes no measure word, so the number comes back unchanged.
        QTest::newRow("a unit takes none") << "三"
                                           << "天"
                                           << "三";
        QTest::newRow("digits") << "3"
                                << "车"
                                << "3辆";
        QTest::newRow("vehicle") << "一"
                                 << "车"
                                 << "一辆";
        // An ordinal keeps 二, while the next row shows a plain 二 turning into 两 before 个.
        QTest::newRow("ordinal keeps 二") << "第二"
                                          << "会议"
                                          << "第二个";
        QTest::newRow("hour takes 个") << "二"
                                       << "小时"
                                       << "两个";
        // A number that already ends in its measure word gets nothing more added.
        QTest::newRow("already measured") << "一杯"
                                          << "杯"
                                          << "一杯";
    }

    void numberBeforeNoun()
    {
        QFETCH(QString, number);
        QFETCH(QString, noun);
        QTEST(MeasureWords::numberBefore(number, noun), "expected");
    }
};

QTEST_GUILESS_MAIN(TestMeasureWords)
#include "tst_MeasureWords.moc"
