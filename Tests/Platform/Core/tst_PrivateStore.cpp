/*
 * Exercises the owner-only file helpers under a temporary root from TestEnvironment. makeDirectory
 * creates or tightens folders to mode 0700. writeAtomically writes a file with mode 0600, and on
 * failure leaves the old content and no temporary file. protect tightens an existing file to 0600.
 * DataRoot must pick its folder name from an identifier's exact suffix and sit under the test's
 * data folder.
 */
#include "Platform/Core/DataRoot.h"
#include "Platform/Core/PrivateStore.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

class TestPrivateStore : public QObject {
    Q_OBJECT

private slots:
    void makeDirectoryRestrictsNewAndExisting()
    {
        TestEnvironment env;
        const QString existing = env.root() + QStringLiteral("/open");
        QDir().mkdir(existing);
        ::chmod(QFile::encodeName(existing).constData(), 0755);
        // A folder left at 0755 beforehand is tightened as well, not only folders the call
        // creates.
        PrivateStore::makeDirectory(existing);
        QCOMPARE(TestEnvironment::permissions(existing), 0700);

        const QString deep = env.root() + QStringLiteral("/a/b/c");
        // Every missing intermediate folder gets 0700, not just the last one.
        PrivateStore::makeDirectory(deep);
        for (const QString &path : {env.root() + "/a", env.root() + "/a/b", deep})
            QCOMPARE(TestEnvironment::permissions(path), 0700);
    }

    void makeDirectoryLeavesAFileWithTheNameAlone()
    {
        TestEnvironment env;
        ::umask(022);
        const QString path = env.root() + QStringLiteral("/sessions");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A plain file in the way makes the call fail and keeps its 0644 mode from umask 022; a
        // path beneath that file fails too.
        QVERIFY(!PrivateStore::makeDirectory(path));
        QCOMPARE(TestEnvironment::permissions(path), 0644);
        QVERIFY(!PrivateStore::makeDirectory(path + QStringLiteral("/below")));
        QVERIFY(PrivateStore::makeDirectory(env.root() + QStringLiteral("/real")));
    }

    void writeAtomicallyIsOwnerOnlyAndReplaces()
    {
        TestEnvironment env;
        ::umask(022);
        const QString path = env.root() + QStringLiteral("/vocab.json");
        QVERIFY(PrivateStore::writeAtomically(path, "old"));
        // The file is 0600 despite umask 022, which would otherwise give 0644.
        QCOMPARE(TestEnvironment::permissions(path), 0600);
        QVERIFY(PrivateStore::writeAtomically(path, "new content"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new content"));
        // Hidden files are listed too, so a temporary left beside the target would show up here.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"vocab.json"});
    }

    void failedWriteKeepsTheOldFile()
    {
        TestEnvironment env;
        // A missing parent folder makes the write fail rather than being created.
        QVERIFY(!PrivateStore::writeAtomically(env.root() + QStringLiteral("/missing/x.json"), "x"));

        // A full disk: the old content stays and no temporary is left.
        const QString path = env.root() + QStringLiteral("/x.json");
        QVERIFY(PrivateStore::writeAtomically(path, "old"));
        {
            FileSizeLimit full(16);
            // With FileSizeLimit(16) in scope, this 64-byte write is expected to fail partway.
            QVERIFY(!PrivateStore::writeAtomically(path, QByteArray(64, 'n')));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.json"});
    }

    void protectRestrictsAFile()
    {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("/a.m4a");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0644);
        PrivateStore::protect(path);
        QCOMPARE(TestEnvironment::permissions(path), 0600);
    }

    void dataRootFolder_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("folder");
        QTest::newRow("release") << "org.vornalis.Vornalis"
                                 << "Vornalis";
        QTest::newRow("development") << "org.vornalis.Vornalis.dev"
                                     << "Vornalis-Dev";
        // Only the exact lower-case ".dev" suffix picks the development folder. Upper case, extra
        // letters or an empty identifier all fall back to the release folder.
        QTest::newRow("upper-case suffix") << "org.vornalis.Vornalis.DEV"
                                           << "Vornalis";
        QTest::newRow("more after suffix") << "org.vornalis.Vornalis.devx"
                                           << "Vornalis";
        QTest::newRow("missing") << ""
                                 << "Vornalis";
    }

    void dataRootFolder()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, folder);
        QCOMPARE(DataRoot::folderName(identifier), folder);
    }

    void dataRootFollowsTheUsersDataFolder()
    {
        TestEnvironment env;
        // The data root must sit beneath the user data folder that TestEnvironment sets up inside
        // its root.
        QVERIFY(DataRoot::path().startsWith(env.root() + QStringLiteral("/data/Vornalis")));
    }
};

QTEST_GUILESS_MAIN(TestPrivateStore)
#include "tst_PrivateStore.moc"
