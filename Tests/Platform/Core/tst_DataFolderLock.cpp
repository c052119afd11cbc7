// One copy per data folder: the lock is free once its holder ends, however it ends, holds whatever
// becomes of its file or of the folder at its path, guards a folder where no lock file can be made
// (a read-only mount), and names the process that holds it whatever its file says.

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
#include <optional>
#include <unistd.h>

namespace {

constexpr auto holdArgument = "--hold-data-folder";

// The first copy, in a process of its own: takes the folder's lock as the application does, says
// how that went and keeps it until it is killed.
int holdDataFolder(const char *folder)
{
    DataFolderLock lock(QFile::decodeName(folder));
    const DataFolderLock::State state = lock.tryHold();
    std::puts(state != DataFolderLock::State::held ? "not held"
              : lock.folderLocked()                ? "held"
                                                   : "held by its path only");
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
enum class Mishap { removed, replacedBySymlink, renamed, notMadeAtLaunch, rewrittenWithAnotherId };

// A process that runs as long as the test and is no copy: the id a rewritten or stale file names.
QByteArray anotherProcessId()
{
    return QByteArray::number(qint64(::getppid())) + '\n';
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Runs a shell command with the data folder as "$1"; true when it succeeded.
bool shell(const QString &command, const QString &folder)
{
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command, QStringLiteral("sh"), folder});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A second copy finds the folder held by the first copy, named as its holder, and holds the folder
// itself once the first has ended; a third copy then finds it held.
void waitsForTheFirstCopy(QProcess &first, const QString &folder)
{
    DataFolderLock second(folder);
    QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
    QCOMPARE(second.holder(), first.processId());
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(second.tryHold(), DataFolderLock::State::held);
    QVERIFY(second.folderLocked());
    DataFolderLock third(folder);
    QCOMPARE(third.tryHold(), DataFolderLock::State::heldElsewhere);
}

// Sets an environment variable for one test and puts it back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_old); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char *m_name;
    std::optional<QByteArray> m_old;
};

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

    // A copy that sees the folder through a read-only mount, where it can make no file (or only
    // open the one an earlier copy made, which names that copy), holds the folder all the same, and
    // is named as its holder; and a copy that holds it keeps one on the read-only mount off.
    void readOnlyMountIsGuarded_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("no lock file") << false;
        QTest::newRow("the lock file of an earlier copy") << true;
    }

    void readOnlyMountIsGuarded()
    {
        QFETCH(bool, earlierFile);
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("a read-only mount of the folder needs root and unshare(1)");
        QTemporaryDir root;
        const QString writable = root.filePath(QStringLiteral("writable"));
        const QString readOnly = root.filePath(QStringLiteral("read-only"));
        const QString file = writable + QStringLiteral("/Vornalis/") + DataFolderLock::fileName;
        QVERIFY(QDir().mkpath(writable + QStringLiteral("/Vornalis")) && QDir().mkpath(readOnly));
        if (earlierFile)
            QVERIFY(writeFile(file, anotherProcessId()));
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
        QCOMPARE(QFile::exists(file), earlierFile);
        DataFolderLock second(writable + QStringLiteral("/Vornalis"));
        QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
        QCOMPARE(second.holder(), first.processId());
        first.kill();
        QVERIFY(first.waitForFinished(10000));

        QCOMPARE(second.tryHold(), DataFolderLock::State::held);
        QProcess third;
        QCOMPARE(throughReadOnlyMount(third), QByteArray("not held"));
        third.closeWriteChannel();
        QVERIFY(third.waitForFinished(10000));
    }

    // A folder the first copy can neither open nor make a lock file in (as a network file system
    // refuses locks): the first copy holds it by its path, says the folder itself is not locked,
    // and keeps a second copy on this computer off until it ends.
    void folderThatCannotBeLockedIsHeldByItsPath()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("a copy that root's rights do not reach needs root and unshare(1)");
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Vornalis"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QLatin1Char('/') + DataFolderLock::fileName, {}));
        // Not readable for its owner, who can still make files in it; and a lock file nobody opens.
        QVERIFY(QFile::setPermissions(folder + QLatin1Char('/') + DataFolderLock::fileName, {}));
        QVERIFY(QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner));
        // The same user without root's rights over files.
        QProcess first;
        const QByteArray said =
            startCopy(first, QStringLiteral("unshare"),
                      {QStringLiteral("--user"), QStringLiteral("--map-user=1000"), QStringLiteral("--map-group=1000"),
                       QCoreApplication::applicationFilePath(), QLatin1String(holdArgument), folder});
        if (said.isEmpty())
            QSKIP("no user namespace of its own here");
        QCOMPARE(said, QByteArray("held by its path only"));
        waitsForTheFirstCopy(first, folder);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The first copy runs in another process while its lock file is removed, replaced by a link,
    // renamed or rewritten with another process's id (a sync tool, a restore, a clean-up script),
    // or could not be made when it started (here a link holds its name; a folder out of inodes
    // fails the same way). A second copy still finds the folder held by that copy, takes it once
    // the first has ended, and writes nothing through a link.
    void heldWhateverBecomesOfTheFile_data()
    {
        QTest::addColumn<Mishap>("mishap");
        QTest::newRow("removed") << Mishap::removed;
        QTest::newRow("replaced by a symlink") << Mishap::replacedBySymlink;
        QTest::newRow("renamed") << Mishap::renamed;
        QTest::newRow("not made at launch") << Mishap::notMadeAtLaunch;
        QTest::newRow("rewritten with another id") << Mishap::rewrittenWithAnotherId;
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
        case Mishap::rewrittenWithAnotherId: QVERIFY(writeFile(file, anotherProcessId())); break;
        }

        DataFolderLock second(folder);
        QCOMPARE(second.tryHold(), DataFolderLock::State::heldElsewhere);
        QVERIFY(!second.isHeld());
        QCOMPARE(second.holder(), first.processId());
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

    // The first copy runs while the folder at its path is replaced by a copy of itself or moved
    // away (a restore, a sync tool), also where no runtime folder is set: a second copy finds the
    // path held by the first copy and waits for it instead of reading the folder now there.
    void heldWhateverBecomesOfTheFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("runtimeFolderSet");
        const QString renamedAndCopied = QStringLiteral("mv \"$1\" \"$1.old\" && cp -a \"$1.old\" \"$1\"");
        QTest::newRow("renamed away, a copy put at the path (cp -a)") << renamedAndCopied << true;
        QTest::newRow("a copy made beside moved onto the path (mv)")
            << QStringLiteral("cp -a \"$1\" \"$1.new\" && mv \"$1\" \"$1.old\" && mv \"$1.new\" \"$1\"") << true;
        QTest::newRow("moved away") << QStringLiteral("mv \"$1\" \"$1.old\"") << true;
        QTest::newRow("removed") << QStringLiteral("rm -rf \"$1\"") << true;
        QTest::newRow("renamed away and copied back, no runtime folder set") << renamedAndCopied << false;
    }

    void heldWhateverBecomesOfTheFolder()
    {
        QFETCH(QString, command);
        QFETCH(bool, runtimeFolderSet);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Vornalis"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("tmp"))));
        // Without a runtime folder the temporary folder holds the fallback: the test's own.
        const ScopedVariable runtime("XDG_RUNTIME_DIR",
                                     runtimeFolderSet ? std::optional(qgetenv("XDG_RUNTIME_DIR")) : std::nullopt);
        const ScopedVariable temporary("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sessions")));
        QVERIFY(writeFile(folder + QStringLiteral("/sessions/one.json"), "{}\n"));

        QProcess first;
        QCOMPARE(startCopy(first, QCoreApplication::applicationFilePath(), {QLatin1String(holdArgument), folder}),
                 QByteArray("held"));
        QVERIFY(shell(command, folder));
        waitsForTheFirstCopy(first, folder);
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], holdArgument) == 0)
        return holdDataFolder(argv[2]);
    // The locks named after the data folder's path go to a runtime folder of the test's own.
    const QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QCoreApplication application(argc, argv);
    TestDataFolderLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DataFolderLock.moc"
