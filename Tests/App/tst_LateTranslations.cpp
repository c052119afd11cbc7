#include "App/LateTranslations.h"

#include "Model/HistoryStore.h"
#include "Model/UuidText.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/ManualClock.h"
#include "Support/SmallFileSystem.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

Segment line(const QString &english, std::optional<QString> chinese = {}, std::optional<QString> language = {})
{
    Segment s;
    s.english = english;
    s.chinese = std::move(chinese);
    s.language = std::move(language);
    return s;
}

SessionRecord conversation(const QList<Segment> &segments)
{
    SessionRecord r;
    r.title = QStringLiteral("Budget");
    r.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    r.duration = 30;
    r.sourceLabel = QStringLiteral("听我说");
    r.segments = segments;
    r.inProgress = false;
    return r;
}

// The saved file's translations, as the next launch would read them.
QList<std::optional<QString>> savedChinese(const HistoryStore &history, const QUuid &id)
{
    QList<std::optional<QString>> result;
    const int index = history.indexOf(id);
    if (index >= 0) {
        for (const Segment &segment : history.records().at(index).segments)
            result << segment.chinese;
    }
    return result;
}

// Timers that fire half a second late, as coarse timers do on a loaded machine.
class LateClock final : public Clock {
public:
    double now() const override { return manual.now(); }
    QDateTime currentDate() const override { return manual.currentDate(); }
    QCoro::Task<> sleep(double seconds) override { return manual.sleep(seconds + 0.5); }

    ManualClock manual;
};

} // namespace

class TestLateTranslations : public QObject {
    Q_OBJECT

private slots:
    // A translation that arrives after the conversation was saved goes into the saved file,
    // and again after a rewrite from an older copy (the after-session analysis).
    void lateTranslationReachesTheSavedConversation()
    {
        TestEnvironment environment;
        HistoryStore history;
        const SessionRecord saved =
            conversation({line(QStringLiteral("We need a budget."), QStringLiteral("我们需要预算。")),
                          line(QStringLiteral("Let us start.")),
                          line(QStringLiteral("好的。"), std::nullopt, QStringLiteral("zh"))});
        QVERIFY(history.save(saved));
        ManualClock clock;
        LateTranslations late(history, clock);
        late.expect(saved);
        // Only the English line still without Chinese is expected.
        QCOMPARE(late.expectedCount(), 1);

        QVERIFY(!late.deliver(saved.segments.at(0).id, QStringLiteral("别的")));
        QVERIFY(late.deliver(saved.segments.at(1).id, QStringLiteral("我们开始吧。")));
        QCOMPARE(late.expectedCount(), 0);
        QCOMPARE(savedChinese(history, saved.id),
                 (QList<std::optional<QString>>{QStringLiteral("我们需要预算。"), QStringLiteral("我们开始吧。"),
                                                std::nullopt}));

        // The analysis writes its own copy, made before the translation arrived.
        SessionRecord analysed = saved;
        QList<Segment> lines = analysed.segments.toList();
        lines[2].speaker = QStringLiteral("说话人 1");
        analysed.segments = lines;
        QVERIFY(history.update(analysed));
        QVERIFY(!savedChinese(history, saved.id).at(1));
        late.reapply(saved.id);
        QCOMPARE(savedChinese(history, saved.id).at(1), std::optional<QString>(QStringLiteral("我们开始吧。")));
        QCOMPARE(history.records().first().segments.at(2).speaker, std::optional<QString>(QStringLiteral("说话人 1")));
        // Read back from disk, once written.
        history.finishBackgroundWrites();
        HistoryStore reread;
        QTRY_VERIFY(reread.isLoaded());
        QCOMPARE(savedChinese(reread, saved.id).at(1), std::optional<QString>(QStringLiteral("我们开始吧。")));
    }

    // After a relaunch: the saved lines without Chinese (not those spoken in Chinese) are handed
    // out, those of an interrupted conversation too, each once. Their translations are written no
    // more often than a running conversation is autosaved: the first at once, then every 20 s
    // what arrived meanwhile, and at the end what is left. The conversation running now is the
    // translator's already.
    void resumedLinesAreWrittenAtTheAutosaveCadence()
    {
        TestEnvironment environment;
        SessionRecord running = conversation({line(QStringLiteral("Still talking."))});
        running.inProgress = true;
        SessionRecord longOne;
        {
            HistoryStore history;
            QList<Segment> lines{line(QStringLiteral("Done."), QStringLiteral("好了。")),
                                 line(QStringLiteral("好的。"), std::nullopt, QStringLiteral("zh"))};
            for (int i = 0; i < 2000; ++i)
                lines << line(QStringLiteral("Line %1.").arg(i));
            longOne = conversation(lines);
            QVERIFY(history.save(longOne));
            QVERIFY(history.autosave(running));
            QVERIFY(history.save(conversation({line(QStringLiteral("One.")), line(QStringLiteral("Two."))})));
        }
        HistoryStore history;
        QTRY_VERIFY(history.isLoaded());
        ManualClock clock;
        QSignalSpy writes(&history, &HistoryStore::recordsChanged);
        QList<std::pair<QString, QUuid>> lines;
        {
            LateTranslations late(history, clock);
            running.id = QUuid::createUuid();
            QCOMPARE(late.resume({running}).size(), 0);
            lines = late.resume(history.records());
            QCOMPARE(lines.size(), 2003);
            QCOMPARE(late.resume(history.records()).size(), 0); // each line once
            // The long conversation's lines, then the others but the last, 5 ms apart, as a fast
            // engine answers them: ten seconds of translations.
            std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
                return a.first.startsWith(QStringLiteral("Line ")) && !b.first.startsWith(QStringLiteral("Line "));
            });
            std::optional<QUuid> two;
            for (const auto &[english, id] : std::as_const(lines)) {
                if (english == QStringLiteral("Two.")) {
                    two = id;
                    continue;
                }
                QVERIFY(late.deliver(id, QStringLiteral("译：") + english));
                clock.advance(0.005);
            }
            QVERIFY(two);
            // The first at once; the rest of the three conversations together, 20 s after it.
            QCOMPARE(writes.size(), 1);
            QCOMPARE(late.unwrittenCount(), 2001);
            clock.advance(20.0 - clock.now());
            QCOMPARE(writes.size(), 4);
            QCOMPARE(late.unwrittenCount(), 0);
            QCOMPARE(late.expectedCount(), 1);
            // The last one arrives 5 s later: it waits for the next round.
            clock.advance(5.0);
            QVERIFY(late.deliver(*two, QStringLiteral("译：Two.")));
            QCOMPARE(writes.size(), 4);
            clock.advance(14.9);
            QCOMPARE(writes.size(), 4);
            clock.advance(0.1);
            QCOMPARE(writes.size(), 5);
        }
        history.finishBackgroundWrites();
        HistoryStore reread;
        QTRY_VERIFY(reread.isLoaded());
        int translated = 0;
        for (const SessionRecord &record : reread.records()) {
            for (const Segment &segment : record.segments)
                translated += segment.chinese && segment.chinese->startsWith(QStringLiteral("译：")) ? 1 : 0;
        }
        QCOMPARE(translated, 2003);
    }

    // What arrived since the last write is written when asked (the quit) and when the
    // application ends, whatever the cadence says.
    void unwrittenTranslationsAreWrittenAtTheEnd()
    {
        TestEnvironment environment;
        HistoryStore history;
        const SessionRecord saved =
            conversation({line(QStringLiteral("One.")), line(QStringLiteral("Two.")), line(QStringLiteral("Three."))});
        QVERIFY(history.save(saved));
        ManualClock clock;
        {
            LateTranslations late(history, clock);
            late.expect(saved);
            QVERIFY(late.deliver(saved.segments.at(0).id, QStringLiteral("一。")));
            QVERIFY(late.deliver(saved.segments.at(1).id, QStringLiteral("二。")));
            QCOMPARE(late.unwrittenCount(), 1);
            late.flush();
            QCOMPARE(late.unwrittenCount(), 0);
            QCOMPARE(savedChinese(history, saved.id).mid(0, 2),
                     (QList<std::optional<QString>>{QStringLiteral("一。"), QStringLiteral("二。")}));
            QVERIFY(late.deliver(saved.segments.at(2).id, QStringLiteral("三。")));
            QCOMPARE(late.unwrittenCount(), 1);
        }
        history.finishBackgroundWrites();
        HistoryStore reread;
        QTRY_VERIFY(reread.isLoaded());
        QCOMPARE(
            savedChinese(reread, saved.id),
            (QList<std::optional<QString>>{QStringLiteral("一。"), QStringLiteral("二。"), QStringLiteral("三。")}));
    }

    // A translation that arrives when the next write is due but before its timer has fired joins
    // that write: each batch is one rewrite of the conversation, not one more for a line.
    void eachBatchIsOneWrite()
    {
        TestEnvironment environment;
        HistoryStore history;
        const SessionRecord saved = conversation({line(QStringLiteral("One.")), line(QStringLiteral("Two.")),
                                                  line(QStringLiteral("Three.")), line(QStringLiteral("Four."))});
        QVERIFY(history.save(saved));
        LateClock clock;
        LateTranslations late(history, clock);
        late.expect(saved);
        QSignalSpy writes(&history, &HistoryStore::recordsChanged);
        const QStringList chinese{QStringLiteral("一。"), QStringLiteral("二。"), QStringLiteral("三。"),
                                  QStringLiteral("四。")};
        // At 0 s, 1 s, then 20.2 s and 20.4 s: the timer of 20 s fires at 20.5 s.
        const QList<double> steps{0.0, 1.0, 19.2, 0.2};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            clock.manual.advance(steps.at(i));
            QVERIFY(late.deliver(saved.segments.at(i).id, chinese.at(i)));
        }
        QCOMPARE(writes.size(), 1);
        clock.manual.advance(1.0);
        QCOMPARE(writes.size(), 2);
        QCOMPARE(late.unwrittenCount(), 0);
        QCOMPARE(savedChinese(history, saved.id),
                 (QList<std::optional<QString>>{chinese.at(0), chinese.at(1), chinese.at(2), chinese.at(3)}));
    }

    // On a full disk (a real one: a small tmpfs) the rewrite that failed is retried on the worker
    // thread, as it was first tried, not encoded and written on the window's thread; once there is
    // room the retry writes every translation and says so.
    void failedWriteIsRetriedOffTheWindowThread()
    {
        TestEnvironment environment;
        SmallFileSystem disk(environment.dataRoot(), 8 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        HistoryStore history;
        QTRY_VERIFY(history.isLoaded());
        QList<Segment> lines;
        for (int i = 0; i < 2000; ++i)
            lines << line(QStringLiteral("Line %1.").arg(i));
        const SessionRecord saved = conversation(lines);
        QVERIFY(history.save(saved));
        ManualClock clock;
        LateTranslations late(history, clock);
        late.expect(saved);

        disk.fill();
        QSignalSpy failed(&history, &HistoryStore::saveFailed);
        for (const Segment &segment : saved.segments)
            QVERIFY(late.deliver(segment.id, QStringLiteral("译：") + segment.english));
        late.flush();
        history.finishBackgroundWrites();
        QTRY_VERIFY(failed.size() >= 1);
        QVERIFY(history.isUnsaved(saved.id));

        // Still full: the retry reports its failure from the worker, never before it returns.
        failed.clear();
        QVERIFY(!history.retryUnsaved());
        QCOMPARE(failed.size(), 0);
        history.finishBackgroundWrites();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(history.isUnsaved(saved.id));

        disk.clear();
        QSignalSpy written(&history, &HistoryStore::unsavedWritten);
        QVERIFY(!history.retryUnsaved());
        history.finishBackgroundWrites();
        QTRY_COMPARE(written.size(), 1);
        QVERIFY(!history.hasUnsaved());
        QVERIFY(history.retryUnsaved());
        QVERIFY(DiagnosticsLog::shared().recentLines(5).join(u'\n').contains(
            QStringLiteral("会话已补存: %1 · 2000 句").arg(UuidText::shortForm(saved.id))));
        HistoryStore reread;
        QTRY_VERIFY(reread.isLoaded());
        const QList<std::optional<QString>> translated = savedChinese(reread, saved.id);
        QCOMPARE(translated.size(), 2000);
        QVERIFY(std::all_of(translated.begin(), translated.end(), [](const auto &c) { return c.has_value(); }));
    }

    // A conversation deleted before its translation arrives stays deleted.
    void deletedConversationStaysDeleted()
    {
        TestEnvironment environment;
        HistoryStore history;
        const SessionRecord saved = conversation({line(QStringLiteral("Let us start."))});
        QVERIFY(history.save(saved));
        ManualClock clock;
        LateTranslations late(history, clock);
        late.expect(saved);
        history.remove(saved);
        QSignalSpy changes(&history, &HistoryStore::recordsChanged);
        QVERIFY(!late.deliver(saved.segments.at(0).id, QStringLiteral("我们开始吧。")));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(history.indexOf(saved.id), -1);
    }
};

QTEST_GUILESS_MAIN(TestLateTranslations)
#include "tst_LateTranslations.moc"
