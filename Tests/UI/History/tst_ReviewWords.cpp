// The review tab's words: tokens and words, by tables.

#include "UI/History/ReviewWords.h"

#include <QtTest>

// Checks ReviewWords on its own, with the same tables as the review row test, so its splitting and
// word rules are tested without any widgets.
class TestReviewWords : public QObject {
    Q_OBJECT

private slots:
    // Splitting happens at space characters only. Punctuation, tabs and line breaks stay inside
    // tokens, and empty or all-space text gives an empty list.
    void tokens_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("words keep their punctuation")
            << QStringLiteral("Hello, world. It's 2026!") << QStringList{"Hello,", "world.", "It's", "2026!"};
        QTest::newRow("runs of spaces, leading and trailing") << QStringLiteral("  a   b  ") << QStringList{"a", "b"};
        QTest::newRow("tabs and line breaks stay inside")
            << QStringLiteral("one\ttwo three\nfour") << QStringList{"one\ttwo", "three\nfour"};
        QTest::newRow("no spaces: one token")
            << QStringLiteral("Supercalifragilistic") << QStringList{"Supercalifragilistic"};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("spaces only") << QStringLiteral("    ") << QStringList{};
        // Duplicates are kept, so each occurrence gets its own token.
        QTest::newRow("same word twice, two tokens") << QStringLiteral("so so") << QStringList{"so", "so"};
    }
    void tokens()
    {
        QFETCH(QString, english);
        QFETCH(QStringList, tokens);
        QCOMPARE(ReviewWords::tokens(english), tokens);
    }

    // Any letter or mark, in any script or plane, makes a word. Digits, dashes, dots and symbols
    // alone never do.
    void isWord_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("word");
        QTest::newRow("word") << QStringLiteral("Hello,") << true;
        QTest::newRow("Chinese") << QStringLiteral("你好") << true;
        QTest::newRow("accented") << QStringLiteral("café") << true;
        QTest::newRow("combining mark alone") << QStringLiteral("\u0301") << true;
        QTest::newRow("letter outside the basic plane") << QStringLiteral("𝒜") << true;
        QTest::newRow("year") << QStringLiteral("2026") << false;
        QTest::newRow("dash") << QStringLiteral("—") << false;
        QTest::newRow("ellipsis") << QStringLiteral("...") << false;
        QTest::newRow("symbols") << QStringLiteral("$5%") << false;
    }
    void isWord()
    {
        QFETCH(QString, token);
        QFETCH(bool, word);
        QCOMPARE(ReviewWords::isWord(token), word);
    }
};

// Each _data slot feeds its test of the same name, one row at a time.
QTEST_MAIN(TestReviewWords)
#include "tst_ReviewWords.moc"
