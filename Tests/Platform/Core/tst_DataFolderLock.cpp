// One copy per data folder: the lock is free once its holder ends, however it ends, and guards a
// folder where no lock file can be made.

#include "Platform/Core/DataFolderLock.h"
#include "Support/FileLocks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestDataFolderLock : public QObject {
    Q_OBJECT

private slots:
    // Another process (flock(1), as a second copy would) holds the lock file until it is killed.
    void heldUntilTheHolderEnds()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Vornalis"));
        QVERIFY(QDir().mkpath(folder));
        // The shell locks its descriptor, then becomes the sleeping process that keeps it.
        QProcess holder;
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\"; flock -x 9; exec sleep 60"),
                      folder + QLatin1Char('/') + DataFolderLock::fileName});
        QVERIFY(holder.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(lockedElsewhere(folder + QLatin1Char('/') + DataFolderLock::fileName), 10000);
        DataFolderLock lock(folder);
        QCOMPARE(lock.tryHold(), DataFolderLock::State::heldElsewhere);
        QVERIFY(!lock.isHeld());
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(lock.tryHold(), DataFolderLock::State::held);
        QCOMPARE(lock.holder(), QCoreApplication::applicationPid());
        // A second holder in this process is a second open file: the kernel tells it apart.
        DataFolderLock again(folder);
        QCOMPARE(again.tryHold(), DataFolderLock::State::heldElsewhere);
    }

    // A folder that takes no files (read-only) is locked itself; a missing one is made first.
    void readOnlyAndMissingFolders()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir root;
        const QString readOnly = root.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        DataFolderLock first(readOnly);
        QCOMPARE(first.tryHold(), DataFolderLock::State::held);
        QVERIFY(!QFile::exists(readOnly + QLatin1Char('/') + DataFolderLock::fileName));
        DataFolderLock second(readOnly);
        QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        DataFolderLock missing(root.filePath(QStringLiteral("new/Vornalis")));
        QCOMPARE(missing.tryHold(), DataFolderLock::State::held);
    }
};

QTEST_GUILESS_MAIN(TestDataFolderLock)
#include "tst_DataFolderLock.moc"
