#include "Platform/Translation/GlossSenseTable.h"

#include <QtTest>

namespace {

// "chinese/tags/r" for each sense of `key`, "r" marking a reviewed one.
QStringList described(const GlossSenseTable &table, const QString &key)
{
    QStringList out;
    for (const GlossSenseTable::Sense sense : table.senses(key))
        out.append(sense.chinese.toString() + u'/' + sense.tags + (sense.reviewed ? QStringLiteral("/r") : QString()));
    return out;
}

} // namespace

class TestGlossSenseTable : public QObject {
    Q_OBJECT

private slots:
    // A gloss file may list a word's senses apart; the first listed is the one glossing prefers.
    void keepsEachKeysSensesInOrder()
    {
        GlossSenseTable table;
        table.add(u"bank", u"银行", u"n", true);
        table.add(u"river", u"河", u"n", false);
        table.add(u"bank", u"岸", u"n", false);
        table.add(u"bank", u"存钱", u"v", false);
        table.add(u"look after", u"照顾", {}, true);

        QCOMPARE(table.size(), 3);
        QCOMPARE(described(table, QStringLiteral("bank")), QStringList({"银行/n/r", "岸/n", "存钱/v"}));
        QCOMPARE(described(table, QStringLiteral("look after")), QStringList({"照顾//r"}));
        QVERIFY(table.contains(u"river"));
        QVERIFY(!table.contains(u"ban"));
        QVERIFY(table.senses(u"banks").isEmpty());
    }

    // Texts stay intact when the table outgrows its first blocks, and a text longer than a block
    // is kept whole.
    void textsSurviveGrowth()
    {
        GlossSenseTable table;
        const QString longText(100000, u'长');
        for (int i = 0; i < 30000; ++i)
            table.add(QStringLiteral("word %1").arg(i), QStringLiteral("词%1").arg(i), u"n", false);
        table.add(u"long", longText, {}, false);
        table.add(u"after", u"之后", {}, false);

        QCOMPARE(table.size(), 30002);
        for (const int i : {0, 1, 12345, 29999})
            QCOMPARE(described(table, QStringLiteral("word %1").arg(i)),
                     QStringList({QStringLiteral("词%1/n").arg(i)}));
        QCOMPARE(table.senses(u"long").front().chinese, longText);
        QCOMPARE(described(table, QStringLiteral("after")), QStringList({"之后/"}));
    }
};

QTEST_GUILESS_MAIN(TestGlossSenseTable)
#include "tst_GlossSenseTable.moc"
