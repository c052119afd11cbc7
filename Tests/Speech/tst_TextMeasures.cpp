/*
 * Data-driven Qt Test cases pin down what TextMeasures' static helpers must return: the share of
 * ideographs in a string, the removal of spaces and leading punctuation around Chinese text, a
 * duration-weighted confidence, a Chinese-or-not judgement, and counting by user-perceived
 * characters. Each `_data` function fills a table, and QTest runs each of its rows through the
 * slot of the same name, reading one QFETCH per column.
 */
#include "Speech/TextMeasures.h"

#include <QtTest>

class TestTextMeasures : public QObject {
    Q_OBJECT

private slots:
    void cjkRatio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        QTest::newRow("empty") << QString() << 0.0;
        // Spaces are not counted on either side: two ideographs against two Latin letters give 2 /
        // (2 + 2) = 0.5.
        QTest::newRow("two ideographs, a space, two Latin letters") << QStringLiteral("中文 ab") << 0.5;
        QTest::newRow("punctuation counts on neither side") << QStringLiteral("，。") << 0.0;
        QTest::newRow("full-width Latin letters are not ideographs") << QStringLiteral("ＡＢ") << 0.0;
        // The two digits take the letters' place in the denominator: 2 / (2 + 2) = 0.5.
        QTest::newRow("digits count as other") << QStringLiteral("三点 15") << 0.5;
        // The two kana count only in the denominator, so 2 ideographs of 4 counted characters give
        // 0.5.
        QTest::newRow("kana are letters, not ideographs") << QStringLiteral("日本です") << 0.5;
        QTest::newRow("extension A ideograph") << QStringLiteral("㐀") << 1.0;
    }

    void cjkRatio()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        // Qt Test compares doubles fuzzily, so the ratios in the table need not be bit-exact.
        QCOMPARE(TextMeasures::cjkRatio(text), ratio);
    }

    void tidy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tidied");
        QTest::newRow("space between ideographs") << QStringLiteral("你 好") << QStringLiteral("你好");
        QTest::newRow("two spaces between ideographs") << QStringLiteral("你  好") << QStringLiteral("你好");
        // A space is dropped whenever an ideograph follows it, even after a Latin word; the next
        // row keeps it between two Latin words.
        QTest::newRow("Latin word then ideograph") << QStringLiteral("hello 世界") << QStringLiteral("hello世界");
        QTest::newRow("two Latin words") << QStringLiteral("hello world") << QStringLiteral("hello world");
        QTest::newRow("leading punctuation, trailing space") << QStringLiteral("，。你好 ") << QStringLiteral("你好");
        QTest::newRow("ideographic comma with the space after it")
            << QStringLiteral("、 你好") << QStringLiteral("你好");
        QTest::newRow("tab stops the leading removal") << QStringLiteral("\t，你好") << QStringLiteral("，你好");
        QTest::newRow("ideographic space is not dropped between words")
            << QStringLiteral("ab\u3000cd") << QStringLiteral("ab\u3000cd");
        // Comparing with QString() also passes for an empty non-null result, since QString
        // equality does not tell null from empty.
        QTest::newRow("only punctuation") << QStringLiteral("！？ ") << QString();
    }

    void tidy()
    {
        QFETCH(QString, text);
        QFETCH(QString, tidied);
        QCOMPARE(TextMeasures::tidy(text), tidied);
    }

    void weightedConfidence()
    {
        // An empty list must give 0.0, not a division by zero.
        QCOMPARE(TextMeasures::weightedConfidence({}), 0.0);
        // Each word weighs its duration, with a floor of 0.01: the second word lasts 0.005 s, so
        // it weighs 0.01 and the total weight is 1.0 + 0.01.
        const double expected = (0.9 * 1.0 + 0.1 * 0.01) / 1.01;
        QVERIFY(qFuzzyCompare(TextMeasures::weightedConfidence(
                                  {{QStringLiteral("a"), 0.0, 1.0, 0.9}, {QStringLiteral("b"), 2.0, 2.005, 0.1}}),
                              expected));
        // An end before the start weighs 0.01 too.
        QVERIFY(qFuzzyCompare(TextMeasures::weightedConfidence(
                                  {{QStringLiteral("a"), 0.0, 1.0, 0.9}, {QStringLiteral("b"), 5.0, 4.0, 0.1}}),
                              expected));
    }

    void looksChinese_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("simplified sentence") << QStringLiteral("今天天气很好，我们去公园散步吧。") << true;
        QTest::newRow("traditional sentence") << QStringLiteral("這是一個繁體中文的句子，我們來測試一下。") << true;
        // Short, ideograph-only text must still come out as Chinese.
        QTest::newRow("too short for the identifier") << QStringLiteral("你好") << true;
        QTest::newRow("English") << QStringLiteral("the meeting starts at nine") << false;
        QTest::newRow("Japanese with kana") << QStringLiteral("私は日本語を話します") << false;
        // Ideographs alone are not enough: this Japanese text without kana must come out false.
        QTest::newRow("Japanese in ideographs only") << QStringLiteral("東京大学") << false;
        QTest::newRow("mostly English with two ideographs") << QStringLiteral("今天 hello world meeting") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void looksChinese()
    {
        QFETCH(QString, text);
        QFETCH(bool, chinese);
        QCOMPARE(TextMeasures::looksChinese(text), chinese);
    }

    void charactersAreUserPerceived()
    {
        // The string is seven UTF-16 units: e and a combining accent, one ideograph, and an emoji
        // and a skin-tone modifier as two surrogate pairs. It must count as three characters.
        QCOMPARE(TextMeasures::characters(QStringLiteral("e\u0301你👍🏽")).size(), 3);
        // The answer is the whole code point of the emoji, not a surrogate half and not the
        // modifier that follows.
        QCOMPARE(TextMeasures::firstScalar(QStringLiteral("👍🏽")), char32_t(0x1F44D));
    }
};

QTEST_GUILESS_MAIN(TestTextMeasures)
#include "tst_TextMeasures.moc"
