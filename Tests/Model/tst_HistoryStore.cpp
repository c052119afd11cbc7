/*
 * Checks HistoryStore, which keeps each conversation (SessionRecord) as its own JSON file in the
 * data root's sessions folder and reads that folder on another thread when it is built. A test
 * writes records through a store, or puts files in place with HistoryStore::encode, and then
 * builds a second store to see what the next launch would list. It also checks the lines the store
 * adds to DiagnosticsLog. The records arrive later, so a test waits with loaded() before reading
 * them, except where it acts on purpose before the files arrive. Every test body starts with a
 * TestEnvironment.
 */
#include "Model/HistoryStore.h"

#include "Model/RecordingsFolder.h"
#include "Model/UuidText.h"
#include "Platform/Core/AtomicFile.h"
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/PrivateStore.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>

namespace {

// Builds the smallest record the tests use: one English segment and a fixed duration of 42, so
// records differ only in title, date and whatever SessionRecord sets by default. Tests that need
// two records to share an identifier assign id themselves.
SessionRecord record(const QString &title, const QDateTime &date)
{
    SessionRecord r;
    r.title = title;
    r.date = date;
    r.duration = 42;
    r.sourceLabel = QStringLiteral("听我说");
    Segment segment;
    segment.english = QStringLiteral("Hello");
    r.segments = {segment};
    return r;
}

// Uses one fixed day in UTC, so dates compare the same in any local time zone. For example, at(12,
// 0, 0, 900) is 12:00:00.900 UTC on that day.
QDateTime at(int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second, ms), Qt::UTC);
}

// Returns an empty array when the file cannot be opened, so comparing a missing file gives empty
// bytes and does not fail here.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// If the open fails, QVERIFY records the failure and returns from this helper only. The calling
// test goes on, and the missing file shows up in its later checks.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QString sessionsDir()
{
    return DataRoot::path() + QStringLiteral("/sessions");
}

// The name the store itself picks for a record. Files written under any other name are how the
// tests check renamed files and stray copies.
QString pathOf(const SessionRecord &r)
{
    return sessionsDir() + QLatin1Char('/') + HistoryStore::fileName(r);
}

// Looks only at the last 20 lines, and matches the text that follows "] " at the end of a line, so
// whatever the logger puts before the bracket does not matter. Call it before twenty more lines
// can be logged.
bool logged(const QString &line)
{
    const QStringList lines = DiagnosticsLog::shared().recentLines(20);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString &l) { return l.endsWith(QStringLiteral("] ") + line); });
}

// The files are read off the main thread; the records arrive from the event loop.
bool loaded(const HistoryStore &store)
{
    // Spins the event loop for up to five seconds, which the worker needs to hand its records
    // back. It returns false on a timeout rather than failing the test.
    return QTest::qWaitFor([&] { return store.isLoaded(); }, 5000);
}

// A fresh store stands for the next launch. On a timeout this returns an empty list, which a test
// expecting no records would also accept.
QList<SessionRecord> reloaded()
{
    HistoryStore store;
    return loaded(store) ? store.records() : QList<SessionRecord>{};
}

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void savedRecordLoadsEqual()
    {
        TestEnvironment env;
        SessionRecord full = record(QStringLiteral("a/b 周会"), at(12, 0, 5));
        Segment second;
        second.english = QStringLiteral("我们先看预算。");
        second.chinese = QStringLiteral("我们先看预算。");
        second.time = 3.25;
        second.end = 4.5;
        second.origin = AudioChannel::system;
        second.speaker = QStringLiteral("说话人 2");
        second.language = QStringLiteral("zh");
        full.segments.append(second);
        full.audioFiles = QMap<QString, QString>{{QStringLiteral("电脑"), QStringLiteral("X-电脑.m4a")}};
        full.inProgress = false;
        const SessionRecord bare = record(QStringLiteral("bare"), at(11));

        {
            // The store is destroyed at the end of this block, so the store built next reads only
            // what reached the disk.
            HistoryStore store;
            store.save(bare);
            store.save(full);
        }
        HistoryStore again;
        QVERIFY(loaded(again));
        // Newest first: full, at 12:00:05, comes before bare, at 11:00. Its whole seconds survive
        // the round trip, unlike milliseconds.
        QCOMPARE(again.records(), (QList<SessionRecord>{full, bare}));

        // Pretty-printed, slashes escaped, absent members left out, owner-only.
        const QByteArray file = contents(pathOf(full));
        QVERIFY(file.contains("\n    \"title\": \"a\\/b 周会\""));
        QVERIFY(!contents(pathOf(bare)).contains("inProgress"));
        QVERIFY(!contents(pathOf(bare)).contains("null"));
        // The file is owner-only (0600) and the sessions folder is owner-only (0700).
        QCOMPARE(TestEnvironment::permissions(pathOf(full)), 0600);
        QCOMPARE(TestEnvironment::permissions(sessionsDir()), 0700);
        QCOMPARE(QDir(sessionsDir()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
    }

    void fractionOfASecondIsDroppedOnRelaunch()
    {
        TestEnvironment env;
        // A temporary store saves the record and is destroyed at once, before anything loads.
        HistoryStore(nullptr).save(record(QStringLiteral("t"), at(12, 0, 0, 900)));
        // 12:00:00.900 comes back as 12:00:00. The fraction is cut off, not rounded up to the next
        // second.
        QCOMPARE(reloaded().first().date, at(12));
    }

    void loadsNewestFirstAndOnlyJsonFiles()
    {
        TestEnvironment env;
        const SessionRecord older = record(QStringLiteral("older"), at(9));
        const SessionRecord newer = record(QStringLiteral("newer"), at(10));
        const SessionRecord upper = record(QStringLiteral("upper"), at(11));
        PrivateStore::makeDirectory(sessionsDir());
        writeFile(pathOf(older), *HistoryStore::encode(older));
        // The name does not follow fileName(newer), but the file's contents still make it a
        // conversation that gets listed.
        writeFile(sessionsDir() + QStringLiteral("/renamed.json"), *HistoryStore::encode(newer));
        // Only the lowercase ".json" ending is read: upper.JSON and other.txt are not listed and
        // are left untouched, as the final exists check shows.
        writeFile(sessionsDir() + QStringLiteral("/upper.JSON"), *HistoryStore::encode(upper));
        writeFile(sessionsDir() + QStringLiteral("/other.txt"), *HistoryStore::encode(upper));

        HistoryStore store;
        QVERIFY(loaded(store));
        // Only two records: newer (10:00) comes before older (9:00). The upper record (11:00) is
        // missing because neither of its files is read.
        QCOMPARE(store.records(), (QList<SessionRecord>{newer, older}));
        QVERIFY(logged(QStringLiteral("历史加载: 2 个会话")));

        // A file named otherwise is rewritten under the identifier; delete removes both, or the
        // conversation would be back at the next launch.
        store.autosave(newer);
        QVERIFY(QFile::exists(pathOf(newer)));
        store.remove(newer);
        QVERIFY(!QFile::exists(pathOf(newer)));
        QVERIFY(!QFile::exists(sessionsDir() + QStringLiteral("/renamed.json")));
        QVERIFY(QFile::exists(sessionsDir() + QStringLiteral("/upper.JSON")));
    }

    void unreadableFilesAreSkippedAndKept_data()
    {
        // Each fixture is copied in next to good.json. Only good.json may be listed, and the
        // fixture's bytes must stay as they were.
        QTest::addColumn<QString>("fixture");
        QTest::newRow("truncated") << "truncated.json";
        QTest::newRow("not JSON") << "not-json.json";
        QTest::newRow("required member missing") << "missing-title.json";
        QTest::newRow("unknown channel") << "unknown-channel.json";
    }

    void unreadableFilesAreSkippedAndKept()
    {
        QFETCH(QString, fixture);
        TestEnvironment env;
        PrivateStore::makeDirectory(sessionsDir());
        const QString source = QStringLiteral(VORNALIS_TEST_DATA_DIR "/sessions/");
        QVERIFY(QFile::copy(source + QStringLiteral("good.json"), sessionsDir() + QStringLiteral("/good.json")));
        QVERIFY(QFile::copy(source + fixture, sessionsDir() + QLatin1Char('/') + fixture));

        HistoryStore store;
        QVERIFY(loaded(store));
        QCOMPARE(store.records().size(), 1);
        QCOMPARE(store.records().first().title, QStringLiteral("Good"));
        QCOMPARE(store.records().first().segments.first().origin, AudioChannel::mic);
        // Byte for byte the same as the source: a file that cannot be read is left in place,
        // neither deleted nor rewritten.
        QCOMPARE(contents(sessionsDir() + QLatin1Char('/') + fixture), contents(source + fixture));
    }

    void hostileFilesAreSkippedAndKept()
    {
        TestEnvironment env;
        PrivateStore::makeDirectory(sessionsDir());
        const QString source = QStringLiteral(VORNALIS_TEST_DATA_DIR "/sessions/");
        QVERIFY(QFile::copy(source + QStringLiteral("good.json"), sessionsDir() + QStringLiteral("/good.json")));
        // A link to an endless device, a FIFO that would block a plain open until a writer came,
        // and an oversized file. Loading must still finish within the wait in loaded().
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sessionsDir() + QStringLiteral("/zero.json")));
        QCOMPARE(::mkfifo(QFile::encodeName(sessionsDir() + QStringLiteral("/pipe.json")).constData(), 0600), 0);
        // Larger than any conversation, sparse so the test writes nothing.
        QFile huge(sessionsDir() + QStringLiteral("/huge.json"));
        // resize makes the file sparse and one byte over 64 MiB, so it takes almost no disk space.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(64 * 1024 * 1024 + 1));
        huge.close();

        HistoryStore store;
        QVERIFY(loaded(store));
        QCOMPARE(store.records().size(), 1);
        QCOMPARE(store.records().first().title, QStringLiteral("Good"));
        // All four entries are still there: good.json, the link, the FIFO and the huge file.
        // Nothing hostile is removed.
        QCOMPARE(QDir(sessionsDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 4);
        QCOMPARE(QFileInfo(huge.fileName()).size(), 64 * 1024 * 1024 + 1);
        QVERIFY(logged(QStringLiteral("⚠️ 会话文件过大，已跳过并保留: huge.json")));
    }

    void interruptedConversationsAreMarked()
    {
        TestEnvironment env;
        SessionRecord running = record(QStringLiteral("周会"), at(10));
        running.inProgress = true;
        // Already carries the mark the store puts on interrupted conversations. This is used to
        // show that the mark is not added a second time.
        SessionRecord marked = record(QStringLiteral("（未正常结束）旧会"), at(9));
        marked.inProgress = true;
        SessionRecord ended = record(QStringLiteral("ended"), at(8));
        ended.inProgress = false;
        {
            HistoryStore store;
            // These autosaves run inside their own block, so the store is gone without the
            // conversations ever being ended, just as after a crash.
            store.autosave(ended);
            store.autosave(marked);
            store.autosave(running);
        }

        HistoryStore store;
        QVERIFY(loaded(store));
        QCOMPARE(store.records().size(), 3);
        // The running conversation gets the mark in front of its title. The one that already had
        // it keeps a single copy (next line), and the ended one is left exactly as it was.
        QCOMPARE(store.records().at(0).title, QStringLiteral("（未正常结束）周会"));
        QCOMPARE(store.records().at(1).title, QStringLiteral("（未正常结束）旧会"));
        QCOMPARE(store.records().at(2), ended);
        for (const SessionRecord &r : store.records())
            QCOMPARE(r.inProgress, std::optional(false));
        // The log counts two recovered conversations: the two saved while in progress, not the
        // ended one.
        QVERIFY(logged(QStringLiteral("崩溃恢复: 2 段会话已保留")));

        // Written back: the next launch has nothing to recover.
        HistoryStore next;
        QVERIFY(loaded(next));
        QCOMPARE(next.records(), store.records());
        // The newest log line says nothing about recovery, because the marked records were written
        // back as finished.
        QVERIFY(!DiagnosticsLog::shared().recentLines(1).first().contains(QStringLiteral("崩溃恢复")));
    }

    // A crash left a conversation just under the largest file read: marking it finished makes
    // its pretty-printed form a few bytes too long, so it is written without the indentation,
    // once, and nothing says it is too long to be saved.
    void interruptedConversationJustUnderTheLimitIsFinishedOnce()
    {
        TestEnvironment env;
        SessionRecord big = record(QStringLiteral("长会"), at(10));
        big.inProgress = true;
        QList<Segment> lines;
        for (int i = 0; i < 1000; ++i) {
            Segment line;
            line.english = QStringLiteral("Line %1").arg(i);
            lines << line;
        }
        big.segments = lines;
        // The encoded size before any padding is added. The padding below is worked out from it.
        const qint64 without = HistoryStore::encode(big)->size();
        // Appends N ASCII 'a' characters, where N = maxFileBytes − without − 8. Each one encodes
        // as a single unescaped byte, so the file comes to exactly maxFileBytes − 8. For example,
        // without = 30000 gives N = maxFileBytes − 30008.
        lines.last().english += QString(int(HistoryStore::maxFileBytes - without - 8), u'a');
        big.segments = lines;
        PrivateStore::makeDirectory(sessionsDir());
        writeFile(pathOf(big), *HistoryStore::encode(big));
        QCOMPARE(QFileInfo(pathOf(big)).size(), HistoryStore::maxFileBytes - 8);

        {
            HistoryStore store;
            // The spy is connected before loading finishes, because the recovery write happens
            // during the load.
            QSignalSpy tooLarge(&store, &HistoryStore::tooLargeToSave);
            QVERIFY(loaded(store));
            QCOMPARE(tooLarge.size(), 0);
            // The compact write succeeded, so nothing is left waiting to be written.
            QVERIFY(!store.hasUnsaved());
            QCOMPARE(store.records().first().title, QStringLiteral("（未正常结束）长会"));
        }
        // On disk it is finished: the next launch has nothing to recover.
        const QByteArray written = contents(pathOf(big));
        // The rewritten file fits the limit, parses back, is finished, and still has all 1000
        // segments.
        QVERIFY(written.size() <= HistoryStore::maxFileBytes);
        const std::optional<SessionRecord> finished =
            SessionRecord::fromJson(QJsonDocument::fromJson(written).object());
        QVERIFY(finished);
        QCOMPARE(finished->inProgress, std::optional(false));
        QCOMPARE(finished->title, QStringLiteral("（未正常结束）长会"));
        QCOMPARE(finished->segments.size(), 1000);
    }

    // Late translations that would take a saved conversation past the largest file stay in
    // memory: its file is left as it was, and nothing tells of a conversation too long to record.
    void backgroundWriteTooLongLeavesTheFile()
    {
        TestEnvironment env;
        SessionRecord big = record(QStringLiteral("长会"), at(10));
        big.inProgress = false;
        QList<Segment> lines = big.segments.toList();
        const qint64 without = HistoryStore::encode(big)->size();
        // Pads the only segment so the saved file is 100 bytes short of the largest file.
        lines.first().english += QString(int(HistoryStore::maxFileBytes - without - 100), u'a');
        big.segments = lines;
        HistoryStore store;
        QVERIFY(loaded(store));
        QVERIFY(store.save(big));
        const QByteArray before = contents(pathOf(big));

        // A million CJK characters, each three bytes in UTF-8, which takes the record far past the
        // limit.
        lines.first().chinese = QString(1'000'000, QChar(u'译'));
        SessionRecord translated = big;
        translated.segments = lines;
        QSignalSpy tooLarge(&store, &HistoryStore::tooLargeToSave);
        // true here means the write was accepted. Whether it was actually written shows later
        // through hasUnsaved.
        QVERIFY(store.updateInBackground(translated));
        store.finishBackgroundWrites();
        // The worker reports back through the event loop, so this check is polled rather than made
        // once.
        QTRY_VERIFY(store.hasUnsaved());
        QCOMPARE(tooLarge.size(), 0);
        QCOMPARE(store.records().first().segments.first().chinese, lines.first().chinese);
        // Memory holds the translation, the file holds the earlier version, and tooLargeToSave was
        // not emitted.
        QCOMPARE(contents(pathOf(big)), before);
    }

    void strayCopyNeverOverwritesTheConversation()
    {
        TestEnvironment env;
        SessionRecord complete = record(QStringLiteral("周会"), at(10));
        complete.segments.append(complete.segments.first());
        complete.inProgress = false;
        // Same identifier but older, shorter and still in progress, stored under a name the store
        // did not choose.
        SessionRecord copy = record(QStringLiteral("周会"), at(9));
        copy.id = complete.id;
        copy.inProgress = true;
        PrivateStore::makeDirectory(sessionsDir());
        const QString copyPath = sessionsDir() + QStringLiteral("/backup-copy.json");
        writeFile(copyPath, *HistoryStore::encode(copy));
        writeFile(pathOf(complete), *HistoryStore::encode(complete));
        const QByteArray completeBytes = contents(pathOf(complete));
        const QByteArray copyBytes = contents(copyPath);

        // Two launches: neither one marks the copy or lets it overwrite the complete file, and
        // each one logs the clash.
        for (int launch = 0; launch < 2; ++launch) {
            HistoryStore store;
            QVERIFY(loaded(store));
            QCOMPARE(store.records(), QList<SessionRecord>{complete});
            QCOMPARE(contents(pathOf(complete)), completeBytes);
            QCOMPARE(contents(copyPath), copyBytes);
            QVERIFY(logged(QStringLiteral("⚠️ 两个文件是同一会话，都已保留: 列出 %1，另有 backup-copy.json")
                               .arg(HistoryStore::fileName(complete))));
        }

        // Alone, the copy is recovered into itself; the identifier's usual file is not made.
        QFile::remove(pathOf(complete));
        HistoryStore store;
        QVERIFY(loaded(store));
        QCOMPARE(store.records().size(), 1);
        QCOMPARE(store.records().first().inProgress, std::optional(false));
        QVERIFY(!QFile::exists(pathOf(complete)));
        QVERIFY(contents(copyPath).contains("（未正常结束）"));
    }

    void autosaveSaveAndUpdateKeepTheList()
    {
        TestEnvironment env;
        HistoryStore store;
        QVERIFY(loaded(store));
        // One signal for each of the four calls below: autosave, save, autosave and update.
        QSignalSpy changed(&store, &HistoryStore::recordsChanged);
        SessionRecord first = record(QStringLiteral("first"), at(9));
        SessionRecord second = record(QStringLiteral("second"), at(10));

        store.autosave(first);
        store.save(second);
        // second (10:00) comes before first (9:00), whatever order they were saved in.
        QCOMPARE(store.records(), (QList<SessionRecord>{second, first}));
        QVERIFY(logged(QStringLiteral("会话已存档: %1 · 1 句").arg(UuidText::shortForm(second.id))));

        first.segments.append(first.segments.first());
        // An autosave with a known identifier replaces that entry where it stands, so no duplicate
        // appears.
        store.autosave(first);
        QCOMPARE(store.records(), (QList<SessionRecord>{second, first}));

        second.title = QStringLiteral("renamed");
        store.update(second);
        QCOMPARE(store.records().first(), second);
        QVERIFY(logged(QStringLiteral("会话已更新: %1 · 1 句").arg(UuidText::shortForm(second.id))));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(reloaded(), store.records());

        // `save` does not look for an existing entry.
        store.save(second);
        // save appends, so the same identifier is now listed twice.
        QCOMPARE(store.records().size(), 3);
    }

    void writesWhileLoadingWinOverTheFiles()
    {
        TestEnvironment env;
        SessionRecord edited = record(QStringLiteral("before"), at(9));
        const SessionRecord deleted = record(QStringLiteral("deleted"), at(10));
        SessionRecord interrupted = record(QStringLiteral("周会"), at(8));
        interrupted.inProgress = true;
        PrivateStore::makeDirectory(sessionsDir());
        for (const SessionRecord &r : {edited, deleted, interrupted})
            writeFile(pathOf(r), *HistoryStore::encode(r));

        HistoryStore store;
        QSignalSpy arrived(&store, &HistoryStore::loaded);
        // The first checks run before the worker hands its records back, so the list starts out
        // empty.
        QVERIFY(!store.isLoaded());
        QVERIFY(store.records().isEmpty());
        // Before the files arrive: an edit, a deletion and a live conversation's autosave.
        edited.title = QStringLiteral("after");
        // update reports success even before the files are loaded. The loaded copy must not
        // overwrite this edit.
        QVERIFY(store.update(edited));
        store.remove(deleted);
        SessionRecord live = record(QStringLiteral("live"), at(11));
        live.inProgress = true;
        QVERIFY(store.autosave(live));

        QVERIFY(loaded(store));
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(store.records().size(), 3);
        // The order is live (11:00), edited (9:00), then interrupted (8:00). live was autosaved in
        // this run, so it is not marked.
        QCOMPARE(store.records().at(0), live); // still running: not taken for interrupted
        QCOMPARE(store.records().at(1), edited);
        QCOMPARE(store.records().at(2).title, QStringLiteral("（未正常结束）周会"));
        // The deletion also holds, even though the file was on disk when loading began.
        QVERIFY(!QFile::exists(pathOf(deleted)));
        QCOMPARE(reloaded().at(1).title, QStringLiteral("after"));
    }

    void failedSavesStayListedUnsavedAndAreRetried_data()
    {
        QTest::addColumn<bool>("sessionsIsAFile");
        QTest::newRow("disk full") << false;
        QTest::newRow("sessions is a file") << true;
    }

    void failedSavesStayListedUnsavedAndAreRetried()
    {
        QFETCH(bool, sessionsIsAFile);
        TestEnvironment env;
        PrivateStore::makeDirectory(DataRoot::path());
        if (sessionsIsAFile)
            writeFile(sessionsDir(), "not a folder");
        // The disk-full row passes 8, so record writes fail. The other row passes RLIM_INFINITY,
        // and there the file sitting where the folder belongs is what makes writes fail. Keeping
        // it in a unique_ptr lets reset() lift it partway through.
        auto full = std::make_unique<FileSizeLimit>(sessionsIsAFile ? RLIM_INFINITY : 8);

        HistoryStore store;
        QVERIFY(loaded(store));
        QSignalSpy failed(&store, &HistoryStore::saveFailed);
        SessionRecord first = record(QStringLiteral("first"), at(9));
        first.inProgress = true;
        // Every write below fails and returns false, yet each record is still listed.
        QVERIFY(!store.autosave(first));
        SessionRecord final = first;
        final.inProgress = false;
        final.segments.append(final.segments.first());
        QVERIFY(!store.update(final));
        QVERIFY(!store.save(record(QStringLiteral("second"), at(10))));
        QVERIFY(failed.size() >= 3);
        // Two entries: final replaced first under their shared identifier, and second (10:00)
        // sorts ahead of final (9:00).
        QCOMPARE(store.records().size(), 2);
        QCOMPARE(store.records().last(), final);
        QVERIFY(store.hasUnsaved());
        const QStringList lines = DiagnosticsLog::shared().recentLines(3);
        // The last three log lines are all save failures.
        for (const QString &line : lines)
            QVERIFY2(line.contains(QStringLiteral("] ❌ 会话保存失败")), qPrintable(line));
        if (sessionsIsAFile)
            QCOMPARE(TestEnvironment::permissions(sessionsDir()), 0644);

        // Room again: the next write (or an explicit retry) writes what is listed.
        full.reset();
        if (sessionsIsAFile) {
            QFile::remove(sessionsDir());
            PrivateStore::makeDirectory(sessionsDir());
        }
        // Once writes are possible again, one retry writes both listed records, and a relaunch
        // lists the same two.
        QVERIFY(store.retryUnsaved());
        QVERIFY(!store.hasUnsaved());
        QCOMPARE(reloaded(), store.records());
    }

    void recordThatCannotBeEncodedWritesNothing()
    {
        TestEnvironment env;
        HistoryStore store;
        QVERIFY(loaded(store));
        SessionRecord broken = record(QStringLiteral("broken"), at(9));
        // JSON has no NaN, so this record cannot be encoded.
        broken.duration = std::nan("");

        store.save(broken);
        // save leaves it out of the list, autosave still lists it, and no call writes a file for
        // it.
        QVERIFY(store.records().isEmpty());
        store.autosave(broken); // the list still follows the conversation
        QCOMPARE(store.records().size(), 1);
        store.update(broken);
        QVERIFY(!QFile::exists(pathOf(broken)));
    }

    void deleteRemovesFileAudioAndEntries()
    {
        TestEnvironment env;
        HistoryStore store;
        QVERIFY(loaded(store));
        SessionRecord r = record(QStringLiteral("t"), at(9));
        const QString mic = UuidText::format(r.id) + QStringLiteral("-我.m4a");
        const QString system = UuidText::format(r.id) + QStringLiteral("-电脑.m4a");
        r.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), mic}, {QStringLiteral("电脑"), system}};
        // An audio file whose name does not carry r's identifier. Deleting r must leave it alone.
        const QString keep = RecordingsFolder::path() + QStringLiteral("/other-我.m4a");
        for (const QString &name : {mic, system})
            writeFile(RecordingsFolder::path() + QLatin1Char('/') + name, "aac");
        writeFile(keep, "aac");

        store.save(r);
        store.save(r); // two entries with one identifier: both go
        store.save(record(QStringLiteral("other"), at(8)));
        store.remove(r);
        // Only "other" is left: both duplicate entries, the session file and the two audio files
        // named in audioFiles are gone.
        QCOMPARE(store.records().size(), 1);
        QVERIFY(!QFile::exists(pathOf(r)));
        QVERIFY(!QFile::exists(RecordingsFolder::path() + QLatin1Char('/') + mic));
        QVERIFY(!QFile::exists(RecordingsFolder::path() + QLatin1Char('/') + system));
        QVERIFY(QFile::exists(keep));
        // A second remove finds nothing to delete and is not an error.
        store.remove(r); // a missing file is no error
    }

    // A conversation read from a copy ("<id> (copy).json", alone or beside its own file, or under
    // any name) is deleted with every file that holds it, also one copied after the launch, and
    // does not come back. Files named after it that hold another conversation, or nothing
    // readable, stay; so does a file of it that now holds another conversation: "<id>.json" after
    // a rename, a restore or a sync conflict, or the file it was read from, rewritten since by a
    // sync tool. That one may be the other conversation's only file.
    void deletionTakesEveryCopy_data()
    {
        // before lists files that hold the deleted conversation at launch. later is one copied in
        // after loading. beforeLoad means the deletion comes before the records arrive.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("beforeLoad");
        // Files holding another conversation at the launch, and a file of the deleted one that
        // is rewritten to hold that other one after the launch.
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QString>("rewritten");
        const QString own = QStringLiteral("<id>.json");
        const QString copy = QStringLiteral("<id> (copy).json");
        const QString backup = QStringLiteral("backup.json");
        const QString later = QStringLiteral("<id> (copy 2).json");
        // In every row "<id>" is replaced with the formatted identifier by the path helper in the
        // test.
        QTest::newRow("copy alone") << QStringList{copy} << QString() << false << QStringList() << QString();
        QTest::newRow("copy beside its file")
            << QStringList{own, copy} << QString() << false << QStringList() << QString();
        QTest::newRow("three files") << QStringList{backup, own, copy} << QString() << false << QStringList()
                                     << QString();
        QTest::newRow("copied after launch") << QStringList{own} << later << false << QStringList() << QString();
        QTest::newRow("deleted before loading")
            << QStringList{backup, copy} << QString() << true << QStringList() << QString();
        QTest::newRow("its name holds another")
            << QStringList{copy} << QString() << false << QStringList{own} << QString();
        QTest::newRow("its name holds another, deleted before loading")
            << QStringList{copy, backup} << QString() << true << QStringList{own} << QString();
        QTest::newRow("the file it was read from rewritten")
            << QStringList{backup} << later << false << QStringList() << backup;
    }

    void deletionTakesEveryCopy()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, later);
        QFETCH(bool, beforeLoad);
        QFETCH(QStringList, moved);
        QFETCH(QString, rewritten);
        TestEnvironment env;
        PrivateStore::makeDirectory(sessionsDir());
        SessionRecord r = record(QStringLiteral("周会"), at(9));
        r.inProgress = false;
        const SessionRecord other = record(QStringLiteral("别的"), at(8));
        const SessionRecord another = record(QStringLiteral("另一个"), at(7));
        const QString id = UuidText::format(r.id);
        auto path = [&](QString name) {
            return sessionsDir() + QLatin1Char('/') + name.replace(QStringLiteral("<id>"), id);
        };
        // Every file in before holds r, and every file in moved holds another.
        for (const QString &name : std::as_const(before))
            writeFile(path(name), *HistoryStore::encode(r));
        for (const QString &name : std::as_const(moved))
            writeFile(path(name), *HistoryStore::encode(another));
        // Files named after r that hold some other conversation, or nothing readable ("{" is
        // cut-off JSON), must survive the deletion.
        const QStringList kept{path(QStringLiteral("<id> (notes).json")), path(QStringLiteral("<id> (broken).json"))};
        writeFile(kept.at(0), *HistoryStore::encode(other));
        writeFile(kept.at(1), "{");
        QStringList left;
        // The files expected to remain: the two kept ones, any in moved, and the rewritten one. An
        // empty name marks an unused column and is skipped.
        for (const QString &name : kept + moved + QStringList{rewritten}) {
            if (!name.isEmpty())
                left.append(QFileInfo(path(name)).fileName());
        }
        left.sort();
        const QList<SessionRecord> listed =
            moved.isEmpty() ? QList<SessionRecord>{other} : QList<SessionRecord>{other, another};

        {
            HistoryStore store;
            if (!beforeLoad) {
                QVERIFY(loaded(store));
                // r is listed once however many files hold it: other + r, plus another when a file
                // in moved holds it.
                QCOMPARE(store.records().size(), 2 + (moved.isEmpty() ? 0 : 1));
            }
            if (!later.isEmpty())
                writeFile(path(later), *HistoryStore::encode(r));
            if (!rewritten.isEmpty())
                writeFile(path(rewritten), *HistoryStore::encode(another));
            store.remove(r);
            // A second wait, needed when the deletion came before loading, so the list is checked
            // only after the files have arrived.
            QVERIFY(loaded(store));
            QCOMPARE(store.records(), listed);
        }
        // When a file r was read from has since been rewritten to hold another, that file and its
        // record survive the deletion.
        QCOMPARE(reloaded(), rewritten.isEmpty() ? listed : (QList<SessionRecord>{other, another}));
        QStringList found = QDir(sessionsDir()).entryList(QDir::Files);
        found.sort();
        QCOMPARE(found, left);
    }

    // A rewrite on the worker thread lists the record at once and writes it in the order the
    // writes were asked for: a later write or a deletion is never undone by it.
    void backgroundWritesKeepTheirOrder()
    {
        TestEnvironment env;
        HistoryStore store;
        QVERIFY(loaded(store));
        SessionRecord first = record(QStringLiteral("第一版"), at(10));
        QVERIFY(store.save(first));
        QList<Segment> lines;
        for (int i = 0; i < 20000; ++i) {
            Segment line;
            line.english = QStringLiteral("Line %1").arg(i);
            line.chinese = QStringLiteral("第 %1 句").arg(i);
            lines << line;
        }
        SessionRecord long1 = first;
        long1.segments = lines;
        SessionRecord second = first;
        second.title = QStringLiteral("第二版");

        QSignalSpy changes(&store, &HistoryStore::recordsChanged);
        QVERIFY(store.updateInBackground(long1));
        // The record is listed at once with one signal, before the worker has written anything.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(store.records().first().segments.size(), 20000);
        store.finishBackgroundWrites();
        // The log line appears only after the worker's write finishes, so this check is polled.
        QTRY_VERIFY(
            logged(QStringLiteral("会话已更新: ") + UuidText::shortForm(first.id) + QStringLiteral(" · 20000 句")));
        QCOMPARE(reloaded().first().segments.size(), 20000);

        // A long one asked for first, a short one right after: the short one stays.
        QVERIFY(store.updateInBackground(long1));
        // The short update, asked for after the long one, is the one left on disk.
        QVERIFY(store.update(second));
        store.finishBackgroundWrites();
        QCOMPARE(reloaded().first().title, QStringLiteral("第二版"));
        QCOMPARE(reloaded().first().segments.size(), 1);

        // Deleted while it is written: it stays deleted.
        QVERIFY(store.updateInBackground(long1));
        store.remove(long1);
        store.finishBackgroundWrites();
        // Gives the event loop time to deliver any late report from the worker before the files
        // are checked.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(pathOf(long1)));
        QVERIFY(reloaded().isEmpty());
        QVERIFY(!store.hasUnsaved());
    }

    // What writers killed mid-write left goes at the launch: this version's temporary files a
    // minute on, an earlier version's (".<id>.json.XXXXXX") a day on. Other files stay.
    void writersLeftoversGoAtLaunch()
    {
        TestEnvironment env;
        PrivateStore::makeDirectory(sessionsDir());
        // The earlier writer's temporary names: a dot, an identifier, ".json." and a suffix.
        const QString former = QLatin1Char('.') + UuidText::format(QUuid::createUuid()) + QStringLiteral(".json.");
        // The current writer's temporary file, older than leftoverAge, goes. The earlier writer's
        // file, older than formerLeftoverAge, goes. An earlier-style file one hour old stays. A
        // file with the same shape but no identifier stays whatever its age.
        const QList<std::pair<QString, qint64>> left{
            {QStringLiteral(".vornalis-write-Q1w2E3"), AtomicFile::leftoverAge + 1},
            {former + QStringLiteral("AbC123"), AtomicFile::formerLeftoverAge + 1},
            {former + QStringLiteral("XyZ789"), 60 * 60},
            {QStringLiteral(".notes.json.AbC123"), AtomicFile::formerLeftoverAge + 1}};
        for (const auto &[name, age] : left) {
            writeFile(sessionsDir() + QLatin1Char('/') + name, QByteArray(1024, 'w'));
            QFile file(sessionsDir() + QLatin1Char('/') + name);
            // Moves the modification time back by age seconds, since that time is what the ages
            // are measured against.
            QVERIFY(
                file.open(QIODevice::ReadOnly)
                && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
        }
        HistoryStore store;
        QVERIFY(loaded(store));
        QStringList found = QDir(sessionsDir()).entryList(QDir::Files | QDir::Hidden);
        found.sort();
        QStringList kept{QStringLiteral(".notes.json.AbC123"), former + QStringLiteral("XyZ789")};
        kept.sort();
        QCOMPARE(found, kept);
    }

    void updateOfADeletedConversationWritesNothing()
    {
        TestEnvironment env;
        HistoryStore store;
        QVERIFY(loaded(store));
        SessionRecord r = record(QStringLiteral("t"), at(9));
        store.save(r);
        store.remove(r);

        // The after-session analysis finishes afterwards, with the audio it archived meanwhile.
        const QString archived = UuidText::format(r.id) + QStringLiteral("-我.m4a");
        writeFile(RecordingsFolder::path() + QLatin1Char('/') + archived, "aac");
        r.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), archived}};
        QSignalSpy changed(&store, &HistoryStore::recordsChanged);
        store.update(r);

        QVERIFY(store.records().isEmpty());
        // The late update does not bring the record back, emits no signal, writes no file, and its
        // newly named audio file is removed as well.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(pathOf(r)));
        QVERIFY(!QFile::exists(RecordingsFolder::path() + QLatin1Char('/') + archived));
        QVERIFY(reloaded().isEmpty());
    }
};

// The tests need an event loop for qWaitFor, QTRY_VERIFY and QSignalSpy, but no GUI.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_HistoryStore.moc"
