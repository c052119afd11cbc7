/*
 * Exercises VocabStore, a word list kept on disk. It normalises words to a trimmed form and a
 * lower-case key, toggles entries in and out by key, and writes them as compact JSON with
 * owner-only permissions. A later instance reads them back, a vocab.json that cannot be read is
 * set aside under a new name, and a change that failed to save is kept until retryUnsaved
 * succeeds. Each test runs inside a TestEnvironment, and most drive time through a ManualClock so
 * dates and set-aside names are fixed.
 */
#include "Model/VocabStore.h"

#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Core/PrivateStore.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// as empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixed start for the ManualClock; its whole seconds reappear in the set-aside file name checked
// below.
const QDateTime kStart(QDate(2026, 3, 1), QTime(12, 0, 5), Qt::UTC);

} // namespace

class TestVocabStore : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QString>("key");
        // Only punctuation at either end is trimmed, and the key is the trimmed word in lower
        // case.
        QTest::newRow("full stop") << "Budget."
                                   << "Budget"
                                   << "budget";
        QTest::newRow("quotes and comma") << "“Hello,”"
                                          << "Hello"
                                          << "hello";
        QTest::newRow("inner punctuation stays") << "don't!"
                                                 << "don't"
                                                 << "don't";
        // Leading white space is not trimmed, so " word" and "word" are different keys; the
        // contains check in toggleAddsAndRemovesByKey depends on this.
        QTest::newRow("white space stays") << " word"
                                           << " word"
                                           << " word";
        QTest::newRow("symbols stay") << "$5+"
                                      << "$5+"
                                      << "$5+";
        QTest::newRow("punctuation only") << "?!…"
                                          << ""
                                          << "";
        // The last character lies outside the Basic Multilingual Plane, so QString holds it as a
        // surrogate pair, and the row expects both halves removed as one punctuation character.
        QTest::newRow("punctuation beyond the BMP") << QStringLiteral("word\U0001039F") << "word"
                                                    << "word";
        // Lower-casing must cover letters beyond ASCII too.
        QTest::newRow("non-Latin case") << "Émile"
                                        << "Émile"
                                        << "émile";
    }

    void keys()
    {
        QFETCH(QString, word);
        QFETCH(QString, trimmed);
        QFETCH(QString, key);
        QCOMPARE(VocabStore::trimmedWord(word), trimmed);
        QCOMPARE(VocabStore::key(word), key);
    }

    void toggleAddsAndRemovesByKey()
    {
        TestEnvironment env;
        ManualClock clock(0, kStart);
        VocabStore store(clock);
        QSignalSpy changed(&store, &VocabStore::itemsChanged);

        // The stored word is the trimmed "Budget", not the raw argument.
        store.toggle(QStringLiteral("Budget."), QStringLiteral("The Budget."), QStringLiteral("预算。"),
                     QStringLiteral("周会"));
        clock.advance(2);
        // std::nullopt leaves the Chinese sentence absent, and the saved object then has no
        // sentenceZH key at all.
        store.toggle(QStringLiteral("tight"), QStringLiteral("It is tight."), std::nullopt, QStringLiteral("周会"));
        QCOMPARE(store.items().size(), 2);
        // Newest first: the item toggled two clock seconds later leads the list and carries that
        // later date.
        QCOMPARE(store.items().first().word, QStringLiteral("tight"));
        QCOMPARE(store.items().first().date, kStart.addSecs(2));
        QCOMPARE(store.items().last().word, QStringLiteral("Budget"));
        // contains compares by key, so case may differ freely but a leading space gives no match.
        QVERIFY(store.contains(QStringLiteral("BUDGET")));
        QVERIFY(!store.contains(QStringLiteral(" budget")));

        const QJsonArray file = QJsonDocument::fromJson(contents(store.url())).array();
        QCOMPARE(file.first().toObject().value("word").toString(), QStringLiteral("tight"));
        QVERIFY(!file.first().toObject().contains("sentenceZH"));
        // No newline anywhere, so the file is written in compact form.
        QVERIFY(!contents(store.url()).contains('\n'));
        // The file must be readable and writable by its owner only.
        QCOMPARE(TestEnvironment::permissions(store.url()), 0600);

        // The key already exists, so this toggle removes that entry whatever the other arguments
        // are; this removal is the third itemsChanged.
        store.toggle(QStringLiteral("budget"), QString(), std::nullopt, QString());
        QCOMPARE(store.items().size(), 1);
        QVERIFY(!store.contains(QStringLiteral("Budget")));
        QCOMPARE(QJsonDocument::fromJson(contents(store.url())).array().size(), 1);
        QCOMPARE(changed.count(), 3);
    }

    void wordWithoutKeyChangesNothing()
    {
        TestEnvironment env;
        VocabStore store;
        QSignalSpy changed(&store, &VocabStore::itemsChanged);
        // A word that trims to nothing, or a null word, has an empty key, so toggle ignores it: no
        // signal and no file.
        store.toggle(QStringLiteral("..."), QStringLiteral("..."), std::nullopt, QStringLiteral("t"));
        store.toggle(QString(), QString(), std::nullopt, QStringLiteral("t"));
        QVERIFY(store.items().isEmpty());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(store.url()));
    }

    void bookLoadsBackAtTheNextLaunch()
    {
        TestEnvironment env;
        // Starts 900 ms into a second so that dropping the fraction on reload is visible.
        ManualClock clock(0, kStart.addMSecs(900));
        QList<VocabItem> saved;
        {
            VocabStore store(clock);
            store.toggle(QStringLiteral("a/b"), QStringLiteral("a/b c"), QStringLiteral("甲"), QStringLiteral("会"));
            clock.advance(61);
            store.toggle(QStringLiteral("second"), QStringLiteral("A second."), std::nullopt, QStringLiteral("会"));
            saved = store.items();
            // The saved bytes hold the slash escaped as \/.
            QVERIFY(contents(store.url()).contains(R"("word":"a\/b")"));
        }
        // A fresh store with no clock argument reads the same file back.
        VocabStore again;
        QCOMPARE(again.items().size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            VocabItem expected = saved.at(i);
            // Dates keep only whole seconds on disk, so each expected date has its 900 ms removed
            // before comparing.
            expected.date = expected.date.addMSecs(-expected.date.time().msec()); // whole seconds on disk
            QCOMPARE(again.items().at(i), expected);
        }
        QVERIFY(!again.items().first().sentenceZH);

        const QUuid first = again.items().first().id;
        // remove saves at once: a new instance then reads a single item.
        again.remove(first);
        QCOMPARE(VocabStore().items().size(), 1);
        again.remove(first); // nothing left with it: still saved, no error
        QCOMPARE(VocabStore().items().size(), 1);
    }

    void unreadableFileIsSetAside()
    {
        TestEnvironment env;
        PrivateStore::makeDirectory(DataRoot::path());
        // A fixture file the loader rejects.
        const QString fixture = QStringLiteral(VORNALIS_TEST_DATA_DIR "/vocab/dates-as-numbers.json");
        QVERIFY(QFile::copy(fixture, DataRoot::path() + QStringLiteral("/vocab.json")));
        ManualClock clock(0, kStart);

        VocabStore store(clock);
        QVERIFY(store.items().isEmpty());
        // The warning names the set-aside file: vocab.json, then .unreadable-, then the clock's
        // time in compact UTC form.
        QVERIFY(DiagnosticsLog::shared().recentLines(1).first().endsWith(
            QStringLiteral("] ⚠️ 词汇本文件无法读取，已另存为: vocab.json.unreadable-20260301T120005Z")));
        store.toggle(QStringLiteral("new"), QStringLiteral("new"), std::nullopt, QStringLiteral("t"));
        // After the toggle writes a new vocab.json, the set-aside copy must still match the
        // fixture byte for byte.
        QCOMPARE(contents(DataRoot::path() + QStringLiteral("/vocab.json.unreadable-20260301T120005Z")),
                 contents(fixture));
    }
    void oddFileIsSetAsideWithoutHanging_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        // A symbolic link to /dev/zero, whose reads never reach an end.
        QTest::newRow("link to an endless device") << "zero";
    }

    void oddFileIsSetAsideWithoutHanging()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        PrivateStore::makeDirectory(DataRoot::path());
        const QString path = DataRoot::path() + QStringLiteral("/vocab.json");
        // A FIFO would make a plain open block until a writer appears.
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        ManualClock clock(0, QDateTime(QDate(2026, 3, 1), QTime(12, 0, 5), Qt::UTC));

        VocabStore store(clock);
        QVERIFY(store.items().isEmpty());
        // Both checks are needed because QFileInfo::exists follows links; the old path must be
        // gone either way.
        QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
        // The set-aside name may be a link whose target QFileInfo reports on, so either check
        // passes.
        QVERIFY(QFileInfo(path + QStringLiteral(".unreadable-20260301T120005Z")).exists()
                || QFileInfo(path + QStringLiteral(".unreadable-20260301T120005Z")).isSymLink());
        QVERIFY(
            DiagnosticsLog::shared().recentLines(1).first().contains(QStringLiteral("⚠️ 词汇本文件无法读取，已另存为")));
    }

    void failedSaveKeepsTheChangeAndIsRetried()
    {
        TestEnvironment env;
        VocabStore store;
        QSignalSpy failed(&store, &VocabStore::saveFailed);
        // The limit is created before the toggle, and while it exists the test expects the save to
        // fail.
        auto full = std::make_unique<FileSizeLimit>(4);
        store.toggle(QStringLiteral("word"), QStringLiteral("a word"), std::nullopt, QStringLiteral("t"));
        QCOMPARE(failed.size(), 1);
        // The failed save keeps the item in memory and marks it unsaved; a retry under the same
        // limit fails again.
        QVERIFY(store.hasUnsaved());
        QVERIFY(!store.retryUnsaved());
        QVERIFY(DiagnosticsLog::shared().recentLines(1).first().contains(QStringLiteral("] ❌ 词汇本保存失败")));
        QVERIFY(!QFile::exists(store.url()));

        // Dropping the limit lets the retry write the file, which a fresh store then reads.
        full.reset();
        QVERIFY(store.retryUnsaved());
        QVERIFY(!store.hasUnsaved());
        QCOMPARE(VocabStore().items().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVocabStore)
#include "tst_VocabStore.moc"
