// One copy per data folder: the lock is free once its holder ends, however it ends, holds whatever
// becomes of its file, and guards a folder where no lock file can be made.

#include "Platform/Core/DataFolderLock.h"
#include "Support/FileLocks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr auto holdArgument = "--hold-data-folder";

// The first copy, in a process of its own: takes the folder's lock as the application does, says
// how that went and keeps it until it is killed.
int holdDataFolder(const char *folder)
{
    DataFolderLock lock(QFile::decodeName(folder));
    const DataFolderLock::State state = lock.tryHold();
    std::puts(state == DataFolderLock::State::held ? "held" : "not held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    return 0;
}

// What happens to the lock file, or to the folder, while the first copy runs.
enum class Mishap { removed, replacedBySymlink, renamed, notMadeAtLaunch };

} // namespace

Q_DECLARE_METATYPE(Mishap)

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

    // The first copy runs in another process while its lock file is removed, replaced by a link or
    // renamed (a sync tool, a restore, a clean-up script), or could not be made when it started
    // (here a link holds its name; a folder out of inodes fails the same way). A second copy still
    // finds the folder held, takes it once the first has ended, and writes nothing through a link.
    void heldWhateverBecomesOfTheFile_data()
    {
        QTest::addColumn<Mishap>("mishap");
        QTest::newRow("removed") << Mishap::removed;
        QTest::newRow("replaced by a symlink") << Mishap::replacedBySymlink;
        QTest::newRow("renamed") << Mishap::renamed;
        QTest::newRow("not made at launch") << Mishap::notMadeAtLaunch;
    }

    void heldWhateverBecomesOfTheFile()
    {
        QFETCH(Mishap, mishap);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Vornalis"));
        const QString file = folder + QLatin1Char('/') + DataFolderLock::fileName;
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(folder));
        {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write("kept\n") == 5);
        }
        // The name is taken by a link that points nowhere: neither the file nor a lock on it can be had.
        if (mishap == Mishap::notMadeAtLaunch)
            QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), file));

        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {QLatin1String(holdArgument), folder});
        QVERIFY(first.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine() || first.state() == QProcess::NotRunning, 10000);
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));

        switch (mishap) {
        case Mishap::removed: QVERIFY(QFile::remove(file)); break;
        case Mishap::replacedBySymlink:
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::link(elsewhere, file));
            break;
        case Mishap::renamed: QVERIFY(QFile::rename(file, file + QStringLiteral(".old"))); break;
        case Mishap::notMadeAtLaunch: QVERIFY(QFile::remove(file)); break;
        }

        DataFolderLock second(folder);
        QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
        QVERIFY(!second.isHeld());
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(second.tryHold(), DataFolderLock::State::held);
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("kept\n"));
        // The lock holds for a third copy as well, whatever the second could make of the file.
        DataFolderLock third(folder);
        QCOMPARE(third.tryHold(), DataFolderLock::State::heldElsewhere);
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], holdArgument) == 0)
        return holdDataFolder(argv[2]);
    QCoreApplication application(argc, argv);
    TestDataFolderLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DataFolderLock.moc"
