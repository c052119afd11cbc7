// One copy per data folder: the lock is free once its holder ends, however it ends, holds whatever
// becomes of its file, and guards a folder where no lock file can be made (a read-only mount).

#include "Platform/Core/DataFolderLock.h"
#include "Support/FileLocks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

// Starts a copy that holds the folder and returns what it said; empty when it said nothing.
QByteArray startCopy(QProcess &copy, const QString &program, const QStringList &arguments)
{
    copy.start(program, arguments);
    if (!copy.waitForStarted(10000))
        return {};
    QDeadlineTimer deadline(10000);
    while (!copy.canReadLine() && copy.state() == QProcess::Running && !deadline.hasExpired())
        copy.waitForReadyRead(100);
    return copy.readLine().trimmed();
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

    void missingFolderIsMade()
    {
        QTemporaryDir root;
        DataFolderLock missing(root.filePath(QStringLiteral("new/Vornalis")));
        QCOMPARE(missing.tryHold(), DataFolderLock::State::held);
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("new/Vornalis/")) + DataFolderLock::fileName));
    }

    // A copy that sees the folder through a read-only mount, where it can make no file, holds the
    // folder all the same; and a copy that holds it keeps one on the read-only mount off.
    void readOnlyMountIsGuarded()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("a read-only mount of the folder needs root and unshare(1)");
        QTemporaryDir root;
        const QString writable = root.filePath(QStringLiteral("writable"));
        const QString readOnly = root.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(writable + QStringLiteral("/Vornalis")) && QDir().mkpath(readOnly));
        const auto throughReadOnlyMount = [&](QProcess &copy) {
            return startCopy(copy, QStringLiteral("unshare"),
                             {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount --bind \"$1\" \"$2\" && mount -o remount,bind,ro \"$2\" && "
                                             "exec \"$0\" %1 \"$2/Vornalis\"")
                                  .arg(QLatin1String(holdArgument)),
                              QCoreApplication::applicationFilePath(), writable, readOnly});
        };
        QProcess first;
        const QByteArray said = throughReadOnlyMount(first);
        if (said.isEmpty())
            QSKIP("no mount namespace of its own here");
        QCOMPARE(said, QByteArray("held"));
        QVERIFY(!QFile::exists(writable + QStringLiteral("/Vornalis/") + DataFolderLock::fileName));
        DataFolderLock second(writable + QStringLiteral("/Vornalis"));
        QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
        first.kill();
        QVERIFY(first.waitForFinished(10000));

        QCOMPARE(second.tryHold(), DataFolderLock::State::held);
        QProcess third;
        QCOMPARE(throughReadOnlyMount(third), QByteArray("not held"));
        third.closeWriteChannel();
        QVERIFY(third.waitForFinished(10000));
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
        QCOMPARE(startCopy(first, QCoreApplication::applicationFilePath(), {QLatin1String(holdArgument), folder}),
                 QByteArray("held"));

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
