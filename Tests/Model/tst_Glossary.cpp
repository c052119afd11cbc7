/*
 * Tests `Glossary` against real files in the data root: loading, rewriting in compact form,
 * setting aside unreadable files, saving on every assignment, and retrying a failed save. Each
 * test first creates a `TestEnvironment` and only then touches `DataRoot::path()`. A fixture has
 * to be copied in before the `Glossary` is constructed, because construction is where the file is
 * read. The static `apply` is tested on its own, through table rows.
 */
#include "Model/Glossary.h"

#include "Platform/Core/DataRoot.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Core/PrivateStore.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// contents.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void install(const QString &fixture)
{
    // The directory is created first because `QFile::copy` does not create parent directories.
    PrivateStore::makeDirectory(DataRoot::path());
    QVERIFY(QFile::copy(QStringLiteral(VORNALIS_TEST_DATA_DIR "/glossary/") + fixture,
                        DataRoot::path() + QStringLiteral("/glossary.json")));
}

GlossaryRule rule(const QString &find, const QString &replace)
{
    // Each call gets a new random id, so two rules with the same text still count as different
    // rules.
    return GlossaryRule{QUuid::createUuid(), find, replace};
}

} // namespace

class TestGlossary : public QObject {
    Q_OBJECT

private slots:
    void missingFileLeavesItEmptyAndUnwritten()
    {
        TestEnvironment env;
        Glossary glossary;
        QVERIFY(glossary.rules().isEmpty());
        QVERIFY(!QFile::exists(glossary.url()));
        // Nothing has been written, yet the data directory is expected to exist with owner-only
        // access.
        QCOMPARE(TestEnvironment::permissions(DataRoot::path()), 0700);
    }

    void readableFileLoadsAndIsRewrittenCompact()
    {
        TestEnvironment env;
        install(QStringLiteral("one-rule.json"));
        Glossary glossary;
        const GlossaryRule expected{QUuid::fromString(QStringLiteral("5A6B7C8D-1B2C-4D3E-8F90-A1B2C3D4E5F6")),
                                    QStringLiteral("琼"), QStringLiteral("Joan/琼恩")};
        QCOMPARE(glossary.rules(), QList<GlossaryRule>{expected});
        // The expected bytes are compact, with keys ordered `find`, `id`, `replace` and the slash
        // escaped as `\/`, so any rewrite of the file would show here.
        QCOMPARE(contents(glossary.url()),
                 QByteArray(R"([{"find":"琼","id":"5A6B7C8D-1B2C-4D3E-8F90-A1B2C3D4E5F6","replace":"Joan\/琼恩"}])"));
        QCOMPARE(TestEnvironment::permissions(glossary.url()), 0600);
    }

    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("element without replace") << "missing-replace.json";
        QTest::newRow("not JSON") << "../sessions/not-json.json";
    }

    void unreadableFileIsSetAside()
    {
        QFETCH(QString, fixture);
        TestEnvironment env;
        install(fixture);
        // A fixed clock makes the timestamp in the set-aside file name predictable.
        ManualClock clock(0, QDateTime(QDate(2026, 3, 1), QTime(12, 0, 5), Qt::UTC));
        {
            Glossary glossary(clock);
            QVERIFY(glossary.rules().isEmpty());
            QVERIFY(!QFile::exists(glossary.url()));
            QVERIFY(DiagnosticsLog::shared().recentLines(1).first().endsWith(
                QStringLiteral("] ⚠️ 术语表文件无法读取，已另存为: glossary.json.unreadable-20260301T120005Z")));
            // The inner scope destroys this glossary before the files are compared; `setRules`
            // here writes a new `glossary.json`, which is removed below before the second install.
            glossary.setRules({rule(QStringLiteral("a"), QStringLiteral("b"))});
        }
        const QString aside = DataRoot::path() + QStringLiteral("/glossary.json.unreadable-20260301T120005Z");
        QCOMPARE(contents(aside), contents(QStringLiteral(VORNALIS_TEST_DATA_DIR "/glossary/") + fixture));

        // A second unreadable file in the same second does not replace the first one set aside.
        QFile::remove(DataRoot::path() + QStringLiteral("/glossary.json"));
        install(fixture);
        Glossary again(clock);
        // The clock has not moved, so the second set-aside name collides with the first and gets a
        // `-2` suffix instead of overwriting it.
        QVERIFY(QFile::exists(aside + QStringLiteral("-2")));
    }

    void everyAssignmentSavesTheWholeList()
    {
        TestEnvironment env;
        Glossary glossary;
        QSignalSpy changed(&glossary, &Glossary::rulesChanged);
        auto saved = [&] { return QJsonDocument::fromJson(contents(glossary.url())).array(); };

        // Appending a new rule, as the editor does.
        QList<GlossaryRule> rules = glossary.rules();
        // A default rule has an empty `find` and empty `replace`, and it is still saved as an
        // element.
        rules.append(GlossaryRule{});
        glossary.setRules(rules);
        QCOMPARE(saved().size(), 1);
        QCOMPARE(saved().last().toObject().value("find").toString(), QString());
        QCOMPARE(saved().last().toObject().value("replace").toString(), QString());

        // Editing one rule in place.
        rules[0].find = QStringLiteral("Jon");
        glossary.setRules(rules);
        QCOMPARE(saved().first().toObject().value("find").toString(), QStringLiteral("Jon"));

        // Deleting removes every rule with that identifier.
        rules.append(rules.first());
        rules.append(rule(QStringLiteral("x"), QStringLiteral("y")));
        glossary.setRules(rules);
        QCOMPARE(saved().size(), 3);
        QList<GlossaryRule> kept = glossary.rules();
        // The list now holds the edited rule twice under one id plus one new rule; removing that
        // id drops both copies and leaves 1.
        kept.removeIf([&](const GlossaryRule &r) { return r.id == rules.first().id; });
        glossary.setRules(kept);
        QCOMPARE(saved().size(), 1);
        // Four `setRules` calls so far, and each emitted `rulesChanged` once.
        QCOMPARE(changed.count(), 4);

        glossary.setRules({});
        QCOMPARE(contents(glossary.url()), QByteArray("[]"));
    }

    // Rules apply in list order, each to the result of the one before: `A→B` then `B→C` turns `AB`
    // into `BB` and then `CC`. In the growing row, each rule that takes effect doubles the run of
    // the first character, 2, 4, 8, 16, 32, 64. The expected value therefore means five rules took
    // effect and the other 35 were skipped. The last row matches `e` plus a combining accent
    // against a precomposed `é`.
    void apply_data()
    {
        QTest::addColumn<QList<GlossaryRule>>("rules");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no rules") << QList<GlossaryRule>{} << "乔恩说"
                                  << "乔恩说";
        QTest::newRow("every occurrence") << QList<GlossaryRule>{rule("乔恩", "琼恩")} << "乔恩和乔恩"
                                          << "琼恩和琼恩";
        QTest::newRow("case-sensitive") << QList<GlossaryRule>{rule("api", "接口")} << "API 与 api"
                                        << "API 与 接口";
        QTest::newRow("literal, not a pattern") << QList<GlossaryRule>{rule("a.c", "X")} << "abc a.c"
                                                << "abc X";
        QTest::newRow("in order, on the outcome") << QList<GlossaryRule>{rule("A", "B"), rule("B", "C")} << "AB"
                                                  << "CC";
        QTest::newRow("empty find is skipped") << QList<GlossaryRule>{rule("", "X")} << "ab"
                                               << "ab";
        QTest::newRow("empty replace deletes") << QList<GlossaryRule>{rule("嗯", "")} << "嗯好的"
                                               << "好的";
        QTest::newRow("non-overlapping, left to right") << QList<GlossaryRule>{rule("aa", "b")} << "aaa"
                                                        << "ba";
        // Forty rules that double the line: the ones that would pass ten times its length are left out.
        QTest::newRow("growing rules are bounded") << QList<GlossaryRule>(40, rule("谢", "谢谢")) << "谢谢你"
                                                   << QString(64, QChar(u'谢')) + QStringLiteral("你");
        QTest::newRow("canonically equivalent")
            << QList<GlossaryRule>{rule(QStringLiteral("e\u0301"), "E")} << QStringLiteral("caf\u00e9") << "cafE";
    }

    void apply()
    {
        QFETCH(QList<GlossaryRule>, rules);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Glossary::apply(rules, text), expected);
    }
    void failedSaveKeepsTheChangeAndIsRetried()
    {
        TestEnvironment env;
        Glossary store;
        QSignalSpy failed(&store, &Glossary::saveFailed);
        // The test expects saves to fail while this object is alive and to succeed again after it
        // is reset.
        auto full = std::make_unique<FileSizeLimit>(4);
        store.setRules({rule(QStringLiteral("a"), QStringLiteral("b"))});
        QCOMPARE(failed.size(), 1);
        QVERIFY(store.hasUnsaved());
        // Retrying while saves still fail returns false and leaves the change pending.
        QVERIFY(!store.retryUnsaved());
        QVERIFY(DiagnosticsLog::shared().recentLines(1).first().contains(QStringLiteral("] ❌ 术语表保存失败")));
        QVERIFY(!QFile::exists(store.url()));

        full.reset();
        QVERIFY(store.retryUnsaved());
        QVERIFY(!store.hasUnsaved());
        // A freshly constructed glossary reads back the file written by the retry, which proves
        // the pending change reached the disk.
        QCOMPARE(Glossary().rules(), store.rules());
    }
};

QTEST_GUILESS_MAIN(TestGlossary)
#include "tst_Glossary.moc"
