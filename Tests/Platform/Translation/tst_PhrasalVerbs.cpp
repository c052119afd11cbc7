/*
 * Tests three functions of PhrasalVerbs. expand turns a dictionary key with sth, sb or one's into
 * additional plain keys. find tries each given verb form at a start index of a split sentence,
 * asks a caller-supplied lookup whether a key exists, and reports the key with the half-open word
 * range of the object between the verb and its particle. withObject builds the Chinese, putting
 * the object's gloss into a … slot or after the verb.
 */
#include "Platform/Translation/PhrasalVerbs.h"

#include <QSet>
#include <QtTest>

class TestPhrasalVerbs : public QObject {
    Q_OBJECT

private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QStringList>("expected");
        // "turn sth down" also yields the key without its slot. "let sb down", whose Chinese 让…失望
        // has a slot for the object, yields none.
        QTest::newRow("slot also without") << "turn sth down"
                                           << "调小" << QStringList{"turn down"};
        QTest::newRow("wrapped object keeps its slot") << "let sb down"
                                                       << "让…失望" << QStringList{};
        // one's expands into six possessives. The list is compared in this exact order.
        QTest::newRow("possessives") << "make up one's mind"
                                     << "下定决心"
                                     << QStringList{"make up my mind",  "make up your mind", "make up his mind",
                                                    "make up her mind", "make up our mind",  "make up their mind"};
        // A key without a placeholder yields an empty list, not itself.
        QTest::newRow("plain phrase") << "give up"
                                      << "放弃" << QStringList{};
    }

    void expand()
    {
        QFETCH(QString, key);
        QFETCH(QString, chinese);
        QTEST(PhrasalVerbs::expand(key, chinese), "expected");
    }

    void find_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("verbs"); // the first word and its lemmas
        QTest::addColumn<QString>("key");       // empty: no match
        QTest::addColumn<int>("objectLength");
        // objectLength counts the words between the verb and the particle: 1 for "it" and 2 for
        // "the launch".
        QTest::newRow("pronoun") << "turn it down please" << QStringList{"turn"} << "turn sth down" << 1;
        QTest::newRow("noun phrase") << "put the launch off" << QStringList{"put"} << "put sth off" << 2;
        // The verbs column lists the sentence's form "turned" and its lemma "turn". The key found
        // is built from the lemma.
        QTest::newRow("inflected verb") << "turned the music down" << QStringList{"turned", "turn"} << "turn sth down"
                                        << 2;
        QTest::newRow("a person first") << "pick you up" << QStringList{"pick"} << "pick sb up" << 1;
        // The object decides between sb and sth: "you" selects "pick sb up" and "it" selects "pick
        // sth up".
        QTest::newRow("a thing first") << "pick it up" << QStringList{"pick"} << "pick sth up" << 1;
        // The particle may span two words, here "a hand".
        QTest::newRow("two-word particle") << "give me a hand" << QStringList{"give"} << "give sb a hand" << 1;
        // Only an object placed before the particle is found here, so "turn down the music" gives
        // no match.
        QTest::newRow("no object before the particle") << "turn down the music" << QStringList{"turn"} << "" << 0;
        // An adverb between the verb and the particle is not taken as an object.
        QTest::newRow("not an object") << "turn quickly down" << QStringList{"turn"} << "" << 0;
    }

    void find()
    {
        QFETCH(QString, sentence);
        QFETCH(QStringList, verbs);
        QFETCH(QString, key);
        QFETCH(int, objectLength);
        // The lambda below captures this set by reference and serves as find's lookup.
        const QSet<QString> table = {"turn sth down", "put sth off", "pick sb up", "pick sth up", "give sb a hand"};
        const auto found =
            PhrasalVerbs::find(sentence.split(u' '), 0, verbs, [&](const QString &k) { return table.contains(k); });
        // A match must exist exactly when the row names a key.
        QCOMPARE(found.has_value(), !key.isEmpty());
        if (!found)
            return;
        QCOMPARE(found->key, key);
        QCOMPARE(static_cast<int>(found->objectEnd - found->objectBegin), objectLength);
        // Every row starts at index 0 with a one-word verb, so the object always begins at index
        // 1.
        QCOMPARE(found->objectBegin, qsizetype{1});
    }

    void withObject_data()
    {
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("into the slot") << "让…失望"
                                       << "me"
                                       << "我"
                                       << "让我失望";
        QTest::newRow("after the verb") << "推迟"
                                        << "the launch"
                                        << "发布"
                                        << "推迟发布";
        // The object "it" adds no word, so the Chinese stays as it is.
        QTest::newRow("it needs no word") << "调小"
                                          << "it"
                                          << "它"
                                          << "调小";
    }

    void withObject()
    {
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QFETCH(QString, object);
        QTEST(PhrasalVerbs::withObject(chinese, english, object), "expected");
    }
};

QTEST_GUILESS_MAIN(TestPhrasalVerbs)
#include "tst_PhrasalVerbs.moc"
