/*
 * Tests two checks in GlossClauses that work on lines tokenised by the fixture dictionary.
 * asksQuestion decides from token order alone whether a lower-case, unpunctuated line is a
 * question. split cuts a line into two clauses, and GlossGrammar::render turns each clause into
 * Chinese. Each test slot reads one row of its _data table, builds the dictionary with
 * GLOSS_FIXTURE_DICTIONARY, tokenises the line and compares the result with the row's columns.
 */
#include "Platform/Translation/GlossClauses.h"
#include "Platform/Translation/GlossGrammar.h"
#include "Support/GlossFixture.h"

#include <QtTest>

// Every test slot is paired with a _data slot of the same name plus _data, and QtTest runs the
// test once per row added there.
class TestGlossClauses : public QObject {
    Q_OBJECT

private slots:
    // Lines as the recogniser writes them: no capitals, no question mark.
    void asksQuestion_data()
    {
        // The test reads this column with QFETCH and compares against "question" by name through
        // QTEST, so the column names must match those strings exactly.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("question");
        QTest::newRow("auxiliary and subject") << "can you help me" << true;
        QTest::newRow("do") << "do you want to come" << true;
        QTest::newRow("be") << "are you ready" << true;
        QTest::newRow("there") << "is there a bank near here" << true;
        QTest::newRow("after a filler") << "so can we start" << true;
        QTest::newRow("question word and auxiliary") << "what time does it start" << true;
        // The question word is followed by an auxiliary, so the expectation is true; compare the
        // row below, where "when" is followed by a subject and the line is a statement.
        QTest::newRow("when and auxiliary") << "when does the shop close" << true;
        QTest::newRow("statement") << "we can start now" << false;
        // Same opening word as the row above, but a subject follows "when", so the expected answer
        // is false.
        QTest::newRow("when opening a clause") << "when you finish call me" << false;
        QTest::newRow("request") << "please send it to me" << false;
        QTest::newRow("let's") << "let's go" << false;
    }

    void asksQuestion()
    {
        GLOSS_FIXTURE_DICTIONARY(dictionary);
        QFETCH(QString, line);
        QTEST(GlossClauses::asksQuestion(dictionary->tokens(line)), "question");
    }

    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("first"); // empty: not split
        QTest::addColumn<QString>("second");
        // A time or condition clause that comes after the main clause in English is expected as
        // the first rendered clause, so "call me before you leave" gives the before-clause first
        // and the command second.
        QTest::newRow("before a clause") << "call me before you leave"
                                         << "你离开之前"
                                         << "打电话我";
        QTest::newRow("when") << "call me when you leave"
                              << "你离开的时候"
                              << "打电话我";
        QTest::newRow("if") << "tell me if you have questions"
                            << "如果你有问题"
                            << "告诉我";
        // Joining two verb phrases with "and" puts the connective at the start of the second
        // clause, not at the end of the first.
        QTest::newRow("two verb phrases") << "finish the report and go home"
                                          << "完成报告"
                                          << "然后回家";
        QTest::newRow("so before a clause") << "he was tired so he went home"
                                            << "他是累"
                                            << "所以他回家";
        QTest::newRow("but before a noun and its verb") << "the tea is hot but the milk is cold"
                                                        << "茶是热"
                                                        << "但是牛奶是冷";
        // The reported content becomes the second clause even though the English has "that" before
        // it.
        QTest::newRow("what is said, without that") << "she said that the shop opens at nine"
                                                    << "她说"
                                                    << "商店打开在九";
        QTest::newRow("reported before a time clause") << "i think we should leave before it rains"
                                                       << "我觉得"
                                                       << "我们应该离开之前它下雨";
        QTest::newRow("and inside what is thought") << "i think the tea and the milk are cold"
                                                    << "我觉得"
                                                    << "茶和牛奶是冷";
        // Rows with an empty first column expect no split: a question, "so" with no clause after
        // it, "before" followed by a noun phrase, and nouns joined by "and".
        QTest::newRow("a question about what is thought") << "do you think it will rain"
                                                          << ""
                                                          << "";
        QTest::newRow("so without a clause") << "i think so"
                                             << ""
                                             << "";
        QTest::newRow("before a noun phrase") << "call me before the meeting"
                                              << ""
                                              << "";
        QTest::newRow("nouns joined by and") << "bread and milk"
                                             << ""
                                             << "";
    }

    void split()
    {
        GLOSS_FIXTURE_DICTIONARY(dictionary);
        QFETCH(QString, line);
        QFETCH(QString, first);
        // split returns an optional pair of token sequences; it is empty when the line has no
        // clause boundary.
        const auto split = GlossClauses::split(dictionary->tokens(line));
        // This ties the expectation to the row: a non-empty "first" means a split must happen, and
        // an empty one means it must not, so a row cannot expect a split with an empty first
        // clause.
        QCOMPARE(split.has_value(), !first.isEmpty());
        // Stops before dereferencing an empty optional on rows that expect no split.
        if (!split)
            return;
        QCOMPARE(GlossGrammar::render(split->first), first);
        QTEST(GlossGrammar::render(split->second), "second");
    }
};

// Runs the tests without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGlossClauses)
#include "tst_GlossClauses.moc"
