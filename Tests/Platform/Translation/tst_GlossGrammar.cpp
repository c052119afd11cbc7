/*
 * Runs whole English sentences through the fixture dictionary's gloss and compares each result,
 * character for character, with an expected Chinese gloss. sentences_data adds one row per
 * grammatical behaviour, grouped under the comments above each block, and sentences repeats the
 * same fetch-and-compare for every row. A new case therefore needs only a newRow with its English
 * input and its exact expected output.
 */
#include "Platform/Translation/GlossDictionary.h"
#include "Platform/Translation/GlossGrammar.h"
#include "Support/GlossFixture.h"

#include <QtTest>

class TestGlossGrammar : public QObject {
    Q_OBJECT

private slots:
    void sentences_data()
    {
        // The column names must match the QFETCH and QTEST names in sentences. The expected text
        // follows the input's punctuation: 。 or ？ appears only when the English ends in . or ?,
        // and rows typed in lower case without a final mark expect none.
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        // Words Chinese does not write
        QTest::newRow("to before a verb") << "We need to hire more engineers."
                                          << "我们需要雇更多工程师。";
        // The conjunction "that" leaves no trace, so 我觉得 runs straight into the clause.
        QTest::newRow("that before a clause") << "I think that we should go."
                                              << "我觉得我们应该去。";
        // The auxiliary "have" is dropped, and the finished action shows as 了 after the verb.
        QTest::newRow("have before a participle") << "I have finished the report."
                                                  << "我完成了报告。";
        // "don't have" becomes the single negation 没有, not 不 followed by 有.
        QTest::newRow("do not have") << "We don't have enough time."
                                     << "我们没有足够时间。";
        // "has been to" becomes 去过: the verb 去 with 过 after it.
        QTest::newRow("have been to") << "He has been to more than thirty countries."
                                      << "他去过超过三十个国家。";
        // "It's" stands for "it has" here, and the span "all week" moves ahead of the verb as 一整周.
        QTest::newRow("has been, contracted") << "It's been raining all week."
                                              << "它一整周一直下雨。";
        QTest::newRow("be before -ing") << "She is working."
                                        << "她在工作。";
        // Before an adjective, "be" becomes 很 instead of 是. The next row shows it becoming 在
        // before a place.
        QTest::newRow("be before an adjective") << "The coffee is hot."
                                                << "咖啡很热。";
        QTest::newRow("be before a place") << "My sister is in the office."
                                           << "我的姐妹在办公室。";
        // "going to" becomes 要, and the adjective after it still takes 很.
        QTest::newRow("going to") << "Tomorrow is going to be sunny."
                                  << "明天要很晴朗。";
        // "to me" after a verb with an object comes out as 给我, placed after the object.
        QTest::newRow("for before a person") << "Please send it to me."
                                             << "请发它给我。";
        QTest::newRow("for before the rest") << "Thanks for your help."
                                             << "谢谢你的帮助。";
        // Reorderings
        QTest::newRow("time after the subject") << "I'll call you tomorrow morning."
                                                << "我明天早上会打电话你。";
        // The row above moves "tomorrow morning" to just after the subject. After "than", the time
        // word stays inside the comparison 比昨天.
        QTest::newRow("time after a preposition stays") << "It is colder than yesterday."
                                                        << "它比昨天更冷。";
        // "the history of China" is reordered to the 的 form, with the owner first. "China" comes
        // through in Latin letters, exactly as written.
        QTest::newRow("A of B") << "Tell me about the history of China."
                                << "告诉我关于China的历史。";
        // The noun comes first and 前面 after it. The "Let's" at the start adds the final 吧.
        QTest::newRow("postposition") << "Let's meet in front of the station."
                                      << "我们在车站前面见面吧。";
        // The title follows the name as Brown先生, and "later" moves ahead of the verb as 稍后.
        QTest::newRow("title after the name") << "Mr. Brown will join the call later."
                                              << "Brown先生稍后会加入电话。";
        // A trailing "please" moves to the front as 请, and the question mark adds 吗.
        QTest::newRow("please first") << "Could you share your screen, please?"
                                      << "请你可以共享你的屏幕吗？";
        // "do" is dropped and 吗 marks the question. "to" before "have" is dropped too.
        QTest::newRow("do-question") << "Do you want to have lunch together?"
                                     << "你想吃午饭一起吗？";
        QTest::newRow("perfect question") << "Have you seen the new movie?"
                                          << "你看到过新电影吗？";
        // When a question word is present, no 吗 is added.
        QTest::newRow("question word in place, no 吗") << "Where did you buy those shoes?"
                                                       << "你在哪里买那些鞋？";
        // "at nine" becomes the clock time 九点 and moves ahead of the verb.
        QTest::newRow("clock time after the subject") << "The shop opens at nine."
                                                      << "商店九点打开。";
        // Phrasal verbs and set phrases, inflected and with their object inside
        QTest::newRow("phrasal verb") << "We had to put off the launch."
                                      << "我们不得不推迟发布。";
        // The object sits between the verb and its particle in English. In the gloss it follows
        // the Chinese verb.
        QTest::newRow("object inside") << "Could you turn the music down?"
                                       << "你可以调小音乐吗？";
        // An "it" inside the phrasal verb adds no word to the gloss.
        QTest::newRow("it inside") << "Please turn it down."
                                   << "请调小。";
        // The past form equals the base form, and the object fills the … of 让…失望.
        QTest::newRow("past, object wrapped") << "She let me down."
                                              << "她让我失望。";
        // The irregular past "ran" still finds "run out of", and the past tense shows as 了.
        QTest::newRow("past of a phrasal verb") << "We ran out of time."
                                                << "我们用完了时间。";
        QTest::newRow("linking phrase") << "On the other hand, it is cheap."
                                        << "另一方面，它很便宜。";
        // Numbers, money, dates, times and measure words
        QTest::newRow("money") << "The bag costs two hundred and forty dollars."
                               << "包花费二百四十美元。";
        // The date and the clock time are joined, date first, as 5月21日上午9点, and placed after the
        // subject.
        QTest::newRow("date and clock time") << "The class starts at 9 a.m. on May 21st."
                                             << "课5月21日上午9点开始。";
        // An age needs no 是: "is 25 years old" becomes 25岁.
        QTest::newRow("age") << "My son is 25 years old."
                             << "我的儿子25岁。";
        QTest::newRow("label number") << "The train leaves from platform two."
                                      << "火车从二号站台离开。";
        QTest::newRow("measure word") << "He has three cars."
                                      << "他有三辆车。";
        // A demonstrative also takes a measure word, giving 这部手机.
        QTest::newRow("measure after a demonstrative") << "I like this phone."
                                                       << "我喜欢这部手机。";
        QTest::newRow("about before an amount") << "it is about ten dollars"
                                                << "它是大约十美元";
        // Senses
        QTest::newRow("office sense") << "the new model uses less memory"
                                      << "新模型用更少内存";
        // "May" after "in" is read as a month, not a verb, and it moves ahead of the verb as 5月.
        QTest::newRow("month, not a verb") << "We meet in May."
                                           << "我们5月见面。";
        QTest::newRow("place name") << "I like Tokyo."
                                    << "我喜欢东京。";
        // "free" after a thing means free of charge. The next row shows "free" after a person,
        // meaning 有空.
        QTest::newRow("free of charge") << "The museum is free."
                                        << "博物馆免费。";
        QTest::newRow("free time") << "I am free."
                                   << "我有空。";
        // Questions without a question mark
        QTest::newRow("recognised yes-no question") << "can you help me"
                                                    << "你能帮助我吗";
        // "what time" becomes 几点 and "does" is dropped. No 吗 is added, even though there is no
        // question mark.
        QTest::newRow("recognised question word") << "what time does the class start"
                                                  << "课几点开始";
        // Titles only before a name
        QTest::newRow("title as a noun") << "The professor says no."
                                         << "教授说不。";
        // A title moves behind a following name, even in lower case. In the row above, with no
        // name after it, "professor" stays a plain noun.
        QTest::newRow("title before a recognised name") << "dr lee will call"
                                                        << "lee博士会打电话";
        // Clause order
        QTest::newRow("time clause first") << "Call me before you leave."
                                           << "你离开之前，打电话我。";
        // An "if" clause moves first as 如果…, joined to the main clause by ，.
        QTest::newRow("condition first") << "tell me if you have questions"
                                         << "如果你有问题，告诉我";
        // The place of an action moves ahead of the verb as 在公园里.
        QTest::newRow("place before the verb") << "I read a book in the park."
                                               << "我在公园里读书。";
        // Each clause arranged on its own: nothing moves across "so", "but", "because" or into the
        // clause of a verb of thinking or saying
        QTest::newRow("so: the time stays in its clause") << "He was tired so he went to bed after dinner."
                                                          << "他很累，所以晚饭之后他睡觉了。";
        // The clause after the verb of thinking keeps its own order. Inside it, "in the office"
        // becomes the modifier 办公室里的 before 手机.
        QTest::newRow("what is thought keeps its place") << "I think the problem is with the phone in the office."
                                                         << "我觉得问题出在办公室里的手机上。";
        QTest::newRow("but before a clause") << "She said the coffee is hot but the numbers in the table are low."
                                             << "她说咖啡很热，但是表格里的数字很低。";
        QTest::newRow("because") << "He read a book at home because the museum was full."
                                 << "他在家读书，因为博物馆很满。";
        // A place phrase describing the subject comes before it with 的, and the plural subject
        // adds 们.
        QTest::newRow("place of the subject") << "The children in the park are playing."
                                              << "公园里的孩子们在玩。";
        QTest::newRow("one adverb of degree") << "The food was great."
                                              << "食物很棒。";
        // A state still to come uses 会 and takes no 了.
        QTest::newRow("no 了 on a state to come") << "The office will be closed on Monday."
                                                  << "办公室周一会关。";
        // A yes-no question about an adjective takes 吗 and uses neither 是 nor 很.
        QTest::newRow("no 是 before an adjective in a question") << "Is the report ready?"
                                                                 << "报告准备好吗？";
        // The empty subject "it" of weather is dropped.
        QTest::newRow("weather") << "It is raining."
                                 << "在下雨。";
        // "second floor" is glossed as the phrase 二楼, not with the ordinal 第二.
        QTest::newRow("phrase over an ordinal") << "My office is on the second floor."
                                                << "我的办公室在二楼。";
        // After a verb of staying, the place remains after the verb instead of moving ahead of it.
        QTest::newRow("place after a verb of staying") << "We stayed at the hotel."
                                                       << "我们留在酒店。";
        // Tense and mood
        QTest::newRow("don't as a request") << "Don't worry."
                                            << "别担心。";
        QTest::newRow("let's") << "Let's go home."
                               << "我们回家吧。";
        // A progressive with a future time word becomes a plan with 要, and the time goes after the
        // subject.
        QTest::newRow("planned future") << "I'm leaving tomorrow."
                                        << "我明天要离开。";
        QTest::newRow("completed action") << "He bought a car."
                                          << "他买了车。";
        // A negated past uses 没有 and drops the 了 that the row above shows.
        QTest::newRow("no 了 after a negation") << "He didn't buy a car."
                                                << "他没有买车。";
    }

    void sentences()
    {
        GLOSS_FIXTURE_DICTIONARY(dictionary);
        QFETCH(QString, english);
        // On a mismatch, QTEST prints both strings, which shows which word or mark differs.
        QTEST(dictionary->gloss(english), "expected");
    }
};

// QTEST_GUILESS_MAIN supplies a main without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestGlossGrammar)
#include "tst_GlossGrammar.moc"
