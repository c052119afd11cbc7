/*
 * Checks Clause::inner with a data-driven QtTest slot: inner_data pairs each sentence with the
 * clause expected back, and inner compares the two with QTEST, covering ideographic full stops,
 * the whitespace after them and a Latin full stop.
 */
#include "Platform/Core/Clause.h"

#include <QtTest>

// An engine's sentence quoted inside one of ours loses only its closing full stops.
class TestClause : public QObject {
    Q_OBJECT

private slots:
    void inner_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("clause");
        QTest::newRow("no full stop") << QStringLiteral("服务器没有回应") << QStringLiteral("服务器没有回应");
        QTest::newRow("closing one goes, inner ones stay")
            << QStringLiteral("内置词典是空的（/tmp/a）。请重新运行 scripts/setup。")
            << QStringLiteral("内置词典是空的（/tmp/a）。请重新运行 scripts/setup");
        QTest::newRow("two and spaces after them") << QStringLiteral("读不出来。。 \n") << QStringLiteral("读不出来");
        QTest::newRow("a Latin full stop is the engine's own")
            << QStringLiteral("Timeout.") << QStringLiteral("Timeout.");
        // A sentence made only of full stops leaves nothing, so the expected clause is an empty
        // QString.
        QTest::newRow("only full stops") << QStringLiteral("。") << QString();
    }
    void inner()
    {
        QFETCH(QString, sentence);
        QTEST(Clause::inner(sentence), "clause");
    }
};

QTEST_MAIN(TestClause)
#include "tst_Clause.moc"
