#include "Platform/Core/ManualClock.h"
#include "Platform/Translation/FakeTranslationEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Support/LogWatch.h"
#include "Translate/LiveTranslator.h"
#include "Translate/RetrySchedule.h"

#include <QtTest>

#include <memory>

using Status = LanguageAvailability::Status;

namespace {

struct Result {
    QUuid id;
    QString text;
};

// A translator on a manual clock over one fake engine, recording every callback.
struct Rig {
    ManualClock clock;
    LiveTranslator translator{clock};
    std::shared_ptr<FakeTranslationEngine> engine = std::make_shared<FakeTranslationEngine>(clock);
    QList<Result> results;
    QStringList statuses;
    QStringList errors;

    Rig()
    {
        translator.onResult = [this](const QUuid &id, const QString &text) { results.append({id, text}); };
        translator.onStatus = [this](const QString &text) { statuses.append(text); };
        translator.onSessionError = [this](const QString &text) { errors.append(text); };
    }

    std::shared_ptr<TranslationSession> session()
    {
        return std::make_shared<TranslationSession>(
            TranslationConfiguration(QStringLiteral("en"), QStringLiteral("zh-Hans")), engine);
    }

    QUuid submit(const QString &text)
    {
        const QUuid id = QUuid::createUuid();
        translator.translate(text, id);
        return id;
    }

    QStringList texts() const
    {
        QStringList list;
        for (const Result &result : results)
            list.append(result.text);
        return list;
    }
};

} // namespace

class TestLiveTranslator : public QObject {
    Q_OBJECT

private slots:
    void pendingTextsGoFirstInOrder()
    {
        Rig rig;
        const QUuid a = rig.submit(QStringLiteral("one"));
        rig.submit(QStringLiteral("two"));
        rig.submit(QStringLiteral("three"));
        QCOMPARE(rig.translator.pending().size(), 3);
        QVERIFY(!rig.translator.hasActiveSession());

        auto running = rig.translator.run(rig.session());
        QVERIFY(rig.translator.hasActiveSession());
        QVERIFY(rig.translator.pending().isEmpty());
        rig.submit(QStringLiteral("four"));
        QCOMPARE(rig.texts(), (QStringList{QStringLiteral("〔译〕one"), QStringLiteral("〔译〕two"),
                                           QStringLiteral("〔译〕three"), QStringLiteral("〔译〕four")}));
        QCOMPARE(rig.results.first().id, a);
        QCOMPARE(rig.statuses, QStringList{QString()});
        QCOMPARE(rig.translator.submitted(), 4);
        QCOMPARE(rig.translator.completed(), 4);
        QVERIFY(!running.isReady());
    }

    void supportedPackReadyWithinDeadline()
    {
        Rig rig;
        LogWatch log;
        rig.engine->setReadiness(Status::supported);
        rig.engine->setPrepareDelay(5.0);
        rig.submit(QStringLiteral("hello"));
        auto running = rig.translator.run(rig.session());
        QCOMPARE(rig.statuses.size(), 1);
        QVERIFY(!rig.statuses.first().isEmpty());
        QVERIFY(rig.results.isEmpty());

        rig.clock.advance(5.0);
        QCOMPARE(rig.statuses.size(), 2);
        QCOMPARE(rig.statuses.last(), QString());
        QVERIFY(rig.errors.isEmpty());
        QCOMPARE(rig.texts(), QStringList{QStringLiteral("〔译〕hello")});
        const QStringList lines = log.messages();
        QVERIFY(lines.contains(QStringLiteral("语言包状态 en→zh-Hans: supported")));
        QVERIFY(lines.indexOf(QStringLiteral("语言包准备完成")) < lines.indexOf(QStringLiteral("翻译模型就绪")));
    }

    // The deadline ends the wait even though the engine never answers; texts stay pending.
    void preparingThatNeverAnswersHitsTheDeadline()
    {
        Rig rig;
        LogWatch log;
        rig.engine->setReadiness(Status::supported);
        rig.engine->setPrepareDelay(-1);
        rig.submit(QStringLiteral("hello"));
        auto running = rig.translator.run(rig.session());
        rig.clock.advance(59.9);
        QVERIFY(!running.isReady());
        rig.clock.advance(0.1);
        QVERIFY(running.isReady());
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors.first().contains(QStringLiteral("重新开始")));
        QVERIFY(log.messages().contains(QStringLiteral("❌ 语言包下载确认超时")));
        QVERIFY(!rig.translator.hasActiveSession());
        QCOMPARE(rig.translator.pending().size(), 1);
    }

    void preparingThatFailsReportsTheEngineError()
    {
        Rig rig;
        LogWatch log;
        rig.engine->setReadiness(Status::supported);
        rig.engine->setPrepareFailure(QStringLiteral("服务器没有回应"));
        auto running = rig.translator.run(rig.session());
        QVERIFY(running.isReady());
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors.first().contains(QStringLiteral("服务器没有回应")));
        QVERIFY(log.messages().contains(QStringLiteral("❌ 语言包准备失败: 服务器没有回应")));
        QVERIFY(!rig.translator.hasActiveSession());

        // The dictionary's own message is a whole sentence: quoted, its full stop is not doubled.
        Rig dictionary;
        dictionary.engine->setReadiness(Status::supported);
        dictionary.engine->setPrepareFailure(
            QStringLiteral("内置词典是空的（%1）。请重新运行 scripts/setup。").arg(QDir::tempPath()));
        auto failing = dictionary.translator.run(dictionary.session());
        QVERIFY(failing.isReady());
        QCOMPARE(dictionary.errors,
                 QStringList{QStringLiteral("翻译引擎准备没成功：内置词典是空的（%1）。请重新运行 scripts/setup。"
                                            "可检查本机翻译服务器，或运行 scripts/setup 生成内置词典后重试。")
                                 .arg(QDir::tempPath())});
    }

    void unsupportedPairOnlyReportsTheError()
    {
        Rig rig;
        LogWatch log;
        rig.engine->setReadiness(Status::unsupported);
        auto running = rig.translator.run(rig.session());
        QVERIFY(running.isReady());
        QVERIFY(rig.statuses.isEmpty());
        QCOMPARE(rig.errors, QStringList{QStringLiteral("当前识别语言到中文的翻译不受系统支持。")});
        QCOMPARE(log.messages(), (QStringList{QStringLiteral("翻译 session 已获取"),
                                              QStringLiteral("语言包状态 en→zh-Hans: unsupported")}));
    }

    // A failed line gets no text: it is reported, tried again 2, 4, 8… s later, set aside after
    // its last try, and sent again as soon as the engine translates anything.
    void failedLineIsRetriedAndNeverGetsAText()
    {
        Rig rig;
        LogWatch log;
        QList<std::pair<QUuid, bool>> failures;
        rig.translator.onFailure = [&failures](const QUuid &id, const QString &, bool retrying) {
            failures.append({id, retrying});
        };
        rig.engine->failOn(QStringLiteral("bad"));
        auto running = rig.translator.run(rig.session());
        rig.submit(QStringLiteral("good"));
        const QUuid bad = rig.submit(QStringLiteral("bad"));
        rig.submit(QStringLiteral("fine"));
        QCOMPARE(rig.texts(), (QStringList{QStringLiteral("〔译〕good"), QStringLiteral("〔译〕fine")}));
        QCOMPARE(failures, (QList<std::pair<QUuid, bool>>{{bad, true}}));
        QCOMPARE(rig.translator.completed(), 3);
        QCOMPARE(rig.translator.waiting(), 1);
        QVERIFY(log.messages().contains(QStringLiteral("❌ 翻译失败: 测试引擎拒绝了这句")));

        rig.clock.advance(1.9);
        QCOMPARE(failures.size(), 1);
        rig.clock.advance(0.1);
        QCOMPARE(failures.size(), 2);
        rig.clock.advance(4.0);
        QCOMPARE(failures.size(), 3);
        // Every try up to the last; the waits never exceed a minute.
        double lastTry = 0.0;
        for (int failed = 1; failed < RetrySchedule::attempts; ++failed)
            lastTry += RetrySchedule::delay(failed);
        QVERIFY(lastTry <= (RetrySchedule::attempts - 1) * RetrySchedule::longestDelay);
        rig.clock.advance(lastTry - 6.0);
        QCOMPARE(failures.size(), RetrySchedule::attempts);
        QVERIFY(failures.last() == std::make_pair(bad, false));
        QCOMPARE(rig.engine->translatedTexts().count(QStringLiteral("bad")), RetrySchedule::attempts);
        rig.clock.advance(600.0);
        QCOMPARE(rig.translator.waiting(), 0);
        QCOMPARE(rig.translator.givenUp(), 1);

        // The engine recovers from its run of failures: the line set aside is sent again.
        rig.engine->failOn(QStringLiteral("bad"), false);
        QVERIFY(rig.translator.inTrouble());
        rig.submit(QStringLiteral("new"));
        QCOMPARE(rig.texts().mid(2), (QStringList{QStringLiteral("〔译〕new"), QStringLiteral("〔译〕bad")}));
        QCOMPARE(rig.results.last().id, bad);
        QCOMPARE(rig.translator.givenUp(), 0);
    }

    // Three failures in a row report the engine's trouble once, with its name; the next success
    // reports its recovery.
    void repeatedFailuresReportTroubleUntilTheEngineAnswers()
    {
        Rig rig;
        QStringList events;
        rig.translator.onTrouble = [&events](const QString &reason, const QString &engine) {
            events << QStringLiteral("trouble ") + reason + QStringLiteral(" @ ") + engine;
        };
        rig.translator.onRecovered = [&events] { events << QStringLiteral("recovered"); };
        const QStringList failing{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        for (const QString &text : failing)
            rig.engine->failOn(text);
        auto running = rig.translator.run(rig.session());
        rig.submit(QStringLiteral("a"));
        rig.submit(QStringLiteral("b"));
        QVERIFY(events.isEmpty());
        rig.submit(QStringLiteral("c"));
        rig.submit(QStringLiteral("d"));
        QCOMPARE(events, QStringList{QStringLiteral("trouble 测试引擎拒绝了这句 @ 测试引擎")});
        QVERIFY(rig.translator.inTrouble());
        QCOMPARE(rig.translator.waiting(), 4);
        // It answers again: the failed lines go at once, not after their back-off.
        for (const QString &text : failing)
            rig.engine->failOn(text, false);
        rig.submit(QStringLiteral("e"));
        QCOMPARE(events.last(), QStringLiteral("recovered"));
        QVERIFY(!rig.translator.inTrouble());
        QCOMPARE(rig.texts(),
                 (QStringList{QStringLiteral("〔译〕e"), QStringLiteral("〔译〕a"), QStringLiteral("〔译〕b"),
                              QStringLiteral("〔译〕c"), QStringLiteral("〔译〕d")}));
        QCOMPARE(rig.translator.waiting(), 0);
    }

    // Finished lines go before drafts; a slot keeps only its newest draft, and a withdrawn draft
    // is never sent.
    void draftsNeverQueueBehindEachOther()
    {
        Rig rig;
        rig.engine->setTranslateDelay(1.0);
        auto running = rig.translator.run(rig.session());
        const QUuid first = QUuid::createUuid();
        QVERIFY(!rig.translator.translateDraft(QStringLiteral("d1"), first, 0)); // sent at once
        const QUuid d2 = QUuid::createUuid();
        const QUuid d3 = QUuid::createUuid();
        const QUuid s1 = QUuid::createUuid();
        const QUuid s2 = QUuid::createUuid();
        QVERIFY(!rig.translator.translateDraft(QStringLiteral("d2"), d2, 0));
        QCOMPARE(rig.translator.translateDraft(QStringLiteral("d3"), d3, 0), std::optional<QUuid>(d2));
        QVERIFY(!rig.translator.translateDraft(QStringLiteral("s1"), s1, 1));
        const QUuid line = rig.submit(QStringLiteral("line"));
        QVERIFY(!rig.translator.translateDraft(QStringLiteral("s2"), s2, 2));
        QCOMPARE(rig.translator.withdrawDraft(2), std::optional<QUuid>(s2));
        QCOMPARE(rig.translator.pending(),
                 (QList<LiveTranslator::Item>{
                     {QStringLiteral("line"), line}, {QStringLiteral("d3"), d3}, {QStringLiteral("s1"), s1}}));
        QCOMPARE(rig.translator.waiting(), 1);
        rig.clock.advance(4.0);
        QCOMPARE(rig.engine->translatedTexts(), (QStringList{QStringLiteral("d1"), QStringLiteral("line"),
                                                             QStringLiteral("d3"), QStringLiteral("s1")}));
        QCOMPARE(rig.translator.dropped(), 2);
    }

    void eachSessionLogsItsFirstSuccessAndDeliversSimplified()
    {
        Rig rig;
        LogWatch log;
        rig.engine->setReply(QStringLiteral("budget"), QStringLiteral("這個預算"));
        for (int round = 0; round < 2; ++round) {
            auto session = rig.session();
            auto running = rig.translator.run(session);
            rig.submit(QStringLiteral("budget"));
            rig.submit(QStringLiteral("budget"));
            session->cancel();
            QVERIFY(running.isReady());
        }
        QCOMPARE(rig.texts(), QStringList(4, QStringLiteral("这个预算")));
        QCOMPARE(log.messages().count(QStringLiteral("首句翻译成功 (4 字)")), 2);
    }

    // What an engine answers is cleaned before its script is converted: a NUL in it would end
    // the converter's text, and the marks that set a line's direction and the invisible
    // characters that would hide in the line (and in the title made from it) go.
    void answerIsCleanedWholeBeforeItsScriptIsConverted()
    {
        Rig rig;
        const QString answer = QString(QChar(0x200F)) + QStringLiteral("這") + QChar(0x200B) + QChar(0x00AD)
                               + QStringLiteral("個") + QChar(u'\0') + QChar(0xFEFF) + QChar(0x180E)
                               + QString::fromUcs4(U"\U000E0041") + QStringLiteral("預") + QChar(0xFFFC) + QChar(0xFDD0)
                               + QStringLiteral("算") + QChar(0x061C);
        rig.engine->setReply(QStringLiteral("budget"), answer);
        auto running = rig.translator.run(rig.session());
        rig.submit(QStringLiteral("budget"));
        QCOMPARE(rig.texts(), QStringList{QStringLiteral("这个预算")});
    }

    // A long backlog of saved lines to an engine that answers at once never holds the event loop
    // until it is done: something posted meanwhile runs after the first of them.
    void savedBacklogLeavesTheEventLoopATurn()
    {
        Rig rig;
        constexpr int backlog = 500;
        for (int i = 0; i < backlog; ++i)
            rig.translator.translateSaved(QStringLiteral("saved %1").arg(i), QUuid::createUuid());
        qsizetype doneWhenPostedRan = -1;
        QMetaObject::invokeMethod(
            &rig.translator, [&] { doneWhenPostedRan = rig.results.size(); }, Qt::QueuedConnection);
        auto running = rig.translator.run(rig.session());
        QTRY_COMPARE(rig.results.size(), backlog);
        QVERIFY2(doneWhenPostedRan >= 0 && doneWhenPostedRan < 5, qPrintable(QString::number(doneWhenPostedRan)));
    }

    // Lines given up on after their last try are tried again once the engine is back, even when
    // nothing new is said: while it stays away, one of them is sent each minute.
    void givenUpLinesFollowAnEngineThatComesBack()
    {
        Rig rig;
        LogWatch log;
        const QStringList failing{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (const QString &text : failing)
            rig.engine->failOn(text);
        auto running = rig.translator.run(rig.session());
        for (const QString &text : failing)
            rig.submit(text);
        rig.clock.advance(RetrySchedule::attempts * RetrySchedule::longestDelay);
        QCOMPARE(rig.translator.givenUp(), 3);
        QVERIFY(rig.translator.inTrouble());
        const qsizetype sent = rig.engine->translatedTexts().size();
        const qsizetype warnings = log.messages().filter(QStringLiteral("⚠️ 一句翻译失败")).size();

        // Still away for ten minutes: ten tries, no new warning.
        rig.clock.advance(10 * RetrySchedule::longestDelay);
        QCOMPARE(rig.engine->translatedTexts().size() - sent, 10);
        QCOMPARE(log.messages().filter(QStringLiteral("⚠️ 一句翻译失败")).size(), warnings);

        for (const QString &text : failing)
            rig.engine->failOn(text, false);
        rig.clock.advance(RetrySchedule::longestDelay);
        QCOMPARE(rig.translator.givenUp(), 0);
        QVERIFY(!rig.translator.inTrouble());
        QStringList translated = rig.texts();
        translated.sort();
        QCOMPARE(translated,
                 (QStringList{QStringLiteral("〔译〕a"), QStringLiteral("〔译〕b"), QStringLiteral("〔译〕c")}));
    }

    void drainWithoutQueueReturnsAtOnce()
    {
        Rig rig;
        LogWatch log;
        rig.submit(QStringLiteral("waiting"));
        auto draining = rig.translator.drain(8.0);
        QVERIFY(draining.isReady());
        QVERIFY(log.messages().isEmpty());
    }

    void drainWaitsForTheBacklogOrGivesUp()
    {
        Rig rig;
        rig.engine->setTranslateDelay(1.0);
        auto running = rig.translator.run(rig.session());
        rig.submit(QStringLiteral("a"));
        rig.submit(QStringLiteral("b"));
        {
            LogWatch log;
            auto draining = rig.translator.drain(8.0);
            rig.clock.advance(1.9);
            QVERIFY(!draining.isReady());
            rig.clock.advance(0.2);
            QVERIFY(draining.isReady());
            QCOMPARE(rig.translator.completed(), 2);
            QVERIFY(log.messages().filter(QStringLiteral("收尾超时")).isEmpty());
        }
        rig.engine->setTranslateDelay(100.0);
        rig.submit(QStringLiteral("slow"));
        LogWatch log;
        auto draining = rig.translator.drain(8.0);
        rig.clock.advance(8.0);
        QVERIFY(!draining.isReady());
        rig.clock.advance(0.12);
        QVERIFY(draining.isReady());
        QCOMPARE(log.messages(), QStringList{QStringLiteral("⚠️ 翻译收尾超时: 1 句未翻完")});
    }

    // Lines of saved conversations go after everything a conversation says, its drafts included;
    // a failed one is tried again in its own place. They are neither counted as waiting nor
    // waited for at the end of a conversation.
    void savedLinesWaitBehindTheConversation()
    {
        Rig rig;
        rig.engine->setTranslateDelay(1.0);
        rig.engine->failOn(QStringLiteral("saved bad"));
        const QUuid bad = QUuid::createUuid();
        rig.translator.translateSaved(QStringLiteral("saved bad"), bad);
        rig.translator.translateSaved(QStringLiteral("saved two"), QUuid::createUuid());
        QCOMPARE(rig.translator.waiting(), 0);
        auto running = rig.translator.run(rig.session()); // "saved bad" is sent at once
        rig.submit(QStringLiteral("live one"));
        QVERIFY(!rig.translator.translateDraft(QStringLiteral("draft"), QUuid::createUuid(), 0));
        rig.submit(QStringLiteral("live two"));
        QCOMPARE(rig.translator.waiting(), 2);
        auto draining = rig.translator.drain(8.0);
        rig.clock.advance(3.05);
        QVERIFY(draining.isReady()); // the two live lines only
        rig.clock.advance(RetrySchedule::longestDelay);
        const QStringList sent = rig.engine->translatedTexts();
        QCOMPARE(sent.mid(0, 5),
                 (QStringList{QStringLiteral("saved bad"), QStringLiteral("live one"), QStringLiteral("live two"),
                              QStringLiteral("draft"), QStringLiteral("saved two")}));
        QCOMPARE(sent.mid(5), QStringList(sent.size() - 5, QStringLiteral("saved bad")));
        QVERIFY(sent.size() > 5);
        rig.submit(QStringLiteral("live three"));
        rig.engine->failOn(QStringLiteral("saved bad"), false);
        rig.clock.advance(RetrySchedule::attempts * RetrySchedule::longestDelay);
        QCOMPARE(rig.results.last().id, bad);
        QCOMPARE(rig.translator.waiting(), 0);
    }

    // The end of a conversation drops the drafts only: they are not waited for, and finished
    // lines, also those submitted afterwards, are still translated.
    void detachDropsDraftsAndKeepsTranslatingLines()
    {
        Rig rig;
        rig.engine->setTranslateDelay(1.0);
        auto running = rig.translator.run(rig.session());
        rig.submit(QStringLiteral("a"));
        rig.submit(QStringLiteral("b"));
        rig.translator.translateDraft(QStringLiteral("draft"), QUuid::createUuid(), 0);
        rig.translator.detach();
        QVERIFY(rig.translator.hasActiveSession());
        QCOMPARE(rig.translator.pending().size(), 1);
        rig.submit(QStringLiteral("later"));
        {
            LogWatch log;
            auto draining = rig.translator.drain(8.0);
            rig.clock.advance(3.2);
            QVERIFY(draining.isReady());
            QVERIFY(log.messages().filter(QStringLiteral("收尾超时")).isEmpty());
        }
        QCOMPARE(rig.texts(),
                 (QStringList{QStringLiteral("〔译〕a"), QStringLiteral("〔译〕b"), QStringLiteral("〔译〕later")}));
        QCOMPARE(rig.translator.dropped(), 1);
        QVERIFY(!running.isReady());
    }

    // A cancelled session hands back what it had not taken, and lines submitted before the next
    // session is ready wait for it instead of vanishing into the ended queue.
    void cancelledSessionLosesNoText()
    {
        Rig rig;
        rig.engine->setTranslateDelay(1.0);
        auto first = rig.session();
        auto running = rig.translator.run(first);
        rig.submit(QStringLiteral("a"));
        rig.submit(QStringLiteral("b"));
        rig.submit(QStringLiteral("c"));
        first->cancel();
        rig.submit(QStringLiteral("e")); // after the cancel, while "a" is still being translated
        rig.clock.advance(1.0);
        QVERIFY(running.isReady());
        QCOMPARE(rig.texts(), QStringList{QStringLiteral("〔译〕a")});
        rig.submit(QStringLiteral("d"));
        QCOMPARE(rig.translator.pending().size(), 4);

        auto again = rig.translator.run(rig.session());
        rig.clock.advance(4.0);
        QCOMPARE(rig.texts(),
                 (QStringList{QStringLiteral("〔译〕a"), QStringLiteral("〔译〕b"), QStringLiteral("〔译〕c"),
                              QStringLiteral("〔译〕e"), QStringLiteral("〔译〕d")}));
        QCOMPARE(rig.translator.completed(), rig.translator.submitted());
    }
};

QTEST_GUILESS_MAIN(TestLiveTranslator)
#include "tst_LiveTranslator.moc"
