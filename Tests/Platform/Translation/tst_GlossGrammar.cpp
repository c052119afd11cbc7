#include "Platform/Translation/GlossDictionary.h"
#include "Platform/Translation/GlossGrammar.h"
#include "Support/GlossFixture.h"

#include <QtTest>

class TestGlossGrammar : public QObject {
    Q_OBJECT

private slots:
    void sentences_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        // Words Chinese does not write
        QTest::newRow("to before a verb") << "We need to hire more engineers."
                                          << "我们需要雇更多工程师。";
        QTest::newRow("that before a clause") << "I think that we should go."
                                              << "我觉得我们应该去。";
        QTest::newRow("have before a participle") << "I have finished the report."
                                                  << "我完成了报告。";
        QTest::newRow("do not have") << "We don't have enough time."
                                     << "我们没有足够时间。";
        QTest::newRow("have been to") << "He has been to more than thirty countries."
                                      << "他去过超过三十国家。";
        QTest::newRow("has been, contracted") << "It's been raining all week."
                                              << "一整周它一直下雨。";
        QTest::newRow("be before -ing") << "She is working."
                                        << "她在工作。";
        QTest::newRow("be before an adjective") << "The coffee is hot."
                                                << "咖啡很热。";
        QTest::newRow("be before a place") << "My sister is in the office."
                                           << "我的姐妹在办公室。";
        QTest::newRow("going to") << "Tomorrow is going to be sunny."
                                  << "明天要很晴朗。";
        QTest::newRow("for before a person") << "Please send it to me."
                                             << "请发它给我。";
        QTest::newRow("for before the rest") << "Thanks for your help."
                                             << "谢谢你的帮助。";
        // Reorderings
        QTest::newRow("time to the front") << "I'll call you tomorrow morning."
                                           << "明天早上我会打电话你。";
        QTest::newRow("time after a preposition stays") << "It is colder than yesterday."
                                                        << "它比昨天更冷。";
        QTest::newRow("A of B") << "Tell me about the history of China."
                                << "告诉我关于China的历史。";
        QTest::newRow("postposition") << "Let's meet in front of the station."
                                      << "让我们见面车站前面。";
        QTest::newRow("title after the name") << "Mr. Brown will join the call later."
                                              << "以后Brown先生会加入电话。";
        QTest::newRow("please first") << "Could you share your screen, please?"
                                      << "请你可以分享你的屏幕吗？";
        QTest::newRow("do-question") << "Do you want to have lunch together?"
                                     << "你想吃午饭一起吗？";
        QTest::newRow("perfect question") << "Have you seen the new movie?"
                                          << "你看到过新电影吗？";
        QTest::newRow("question word, no 吗") << "Where did you buy those shoes?"
                                              << "哪里你买那些鞋？";
        QTest::newRow("clock time stays") << "The shop opens at nine."
                                          << "商店打开九点。";
    }

    void sentences()
    {
        GLOSS_FIXTURE_DICTIONARY(dictionary);
        QFETCH(QString, english);
        QTEST(dictionary->gloss(english), "expected");
    }
};

QTEST_GUILESS_MAIN(TestGlossGrammar)
#include "tst_GlossGrammar.moc"
