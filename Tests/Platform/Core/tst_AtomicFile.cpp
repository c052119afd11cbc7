// Whole-file writes on a real full disk (a small tmpfs, mounted when the test may), the
// permissions of the files it writes, the longest names, the temporary file kept from programs
// started meanwhile, and what a writer killed mid-write leaves.

#include "Platform/Core/AtomicFile.h"
#include "Support/SmallFileSystem.h"
#include "Support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

constexpr auto keepWritingArgument = "--keep-writing";

// A writer in a process of its own: writes the file over and over until it is killed.
int keepWriting(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString target = QFile::decodeName(argv[2]);
    const QByteArray data(32 * 1024 * 1024, 'w');
    for (;;)
        AtomicFile::write(target, data, AtomicFile::Access::ownerOnly);
}

// The hidden files in the folder: the temporary files of writes.
QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Whether an open temporary file of a write under way in the folder is closed on exec, as the
// kernel tells of this process's descriptors; nothing while none is open.
std::optional<bool> temporaryClosedOnExec(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath() + QStringLiteral("/."));
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : descriptors) {
        char target[4096] = {};
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length <= 0 || !QByteArray(target, length).startsWith(prefix))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        const QByteArray text = info.open(QIODevice::ReadOnly) ? info.readAll() : QByteArray();
        for (const QByteArray &line : text.split('\n')) {
            bool ok = false;
            const uint flags = line.startsWith("flags:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return (flags & O_CLOEXEC) != 0;
        }
    }
    return std::nullopt;
}

// Sets the file's last write that many seconds back.
bool age(const QString &path, qint64 seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
           && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime);
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<AtomicFile::Access>("access");
        // A small file fits the write buffer of a buffered writer, so its failure shows only
        // when it is flushed.
        QTest::newRow("small, shared") << 3000 << AtomicFile::Access::shared;
        QTest::newRow("small, owner only") << 3000 << AtomicFile::Access::ownerOnly;
        QTest::newRow("larger, shared") << 60000 << AtomicFile::Access::shared;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(AtomicFile::Access, access);
        SmallFileSystem disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.filePath(QStringLiteral("周会.md"));
        const QByteArray old = disk.fullAround(QStringLiteral("周会.md"));
        QVERIFY(!old.isEmpty());

        const QByteArray data(size, 'n');
        const int error = AtomicFile::write(path, data, access);
        QCOMPARE(error, ENOSPC);
        QCOMPARE(AtomicFile::reason(error), QStringLiteral("磁盘已满"));
        QCOMPARE(disk.read(QStringLiteral("周会.md")), old);
        // No temporary file is left to take the room.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("周会.md")}));

        // With room again the same write replaces the file.
        disk.clear();
        QCOMPARE(AtomicFile::write(path, data, access), 0);
        QCOMPARE(disk.read(QStringLiteral("周会.md")), data);
    }

    void permissionsAndLinks()
    {
        TestEnvironment env;
        const mode_t saved = ::umask(027);
        const QString fresh = env.root() + QStringLiteral("/new.txt");
        QCOMPARE(AtomicFile::write(fresh, "a", AtomicFile::Access::shared), 0);
        QCOMPARE(TestEnvironment::permissions(fresh), 0640);

        // An old file keeps its own permissions; the application's own files become the owner's.
        const QString old = env.root() + QStringLiteral("/old.txt");
        QVERIFY(writeFile(old, "old"));
        ::chmod(QFile::encodeName(old).constData(), 0664);
        QCOMPARE(AtomicFile::write(old, "b", AtomicFile::Access::shared), 0);
        QCOMPARE(TestEnvironment::permissions(old), 0664);
        QCOMPARE(AtomicFile::write(old, "c", AtomicFile::Access::ownerOnly), 0);
        QCOMPARE(TestEnvironment::permissions(old), 0600);
        ::umask(saved);

        // A link the user chose is written through; it stays a link.
        const QString link = env.root() + QStringLiteral("/link.txt");
        QVERIFY(QFile::link(old, link));
        QCOMPARE(AtomicFile::write(link, "through", AtomicFile::Access::shared), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(old), QByteArray("through"));

        // A folder that is not there.
        const int error =
            AtomicFile::write(env.root() + QStringLiteral("/missing/x.txt"), "x", AtomicFile::Access::shared);
        QCOMPARE(AtomicFile::reason(error), QStringLiteral("文件夹不存在"));
    }

    // The longest names a folder takes: the temporary file's name is not longer than the target's.
    void longestNamesAreWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 bytes") << QString(82, QChar(0x6587)) + QStringLiteral(".txt");
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('a')) + QStringLiteral(".txt");
    }
    void longestNamesAreWritten()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() >= 250);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        for (const AtomicFile::Access access : {AtomicFile::Access::shared, AtomicFile::Access::ownerOnly}) {
            const int error = AtomicFile::write(path, "周会", access);
            QVERIFY2(error == 0, qPrintable(AtomicFile::reason(error)));
            QCOMPARE(readAll(path), QByteArray("周会"));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // A program started while a file is written (a file manager the user opens) does not inherit
    // the open temporary file: /proc tells of its descriptor while writes go on in a thread.
    void temporaryFileIsClosedOnExec()
    {
        QTemporaryDir folder;
        std::atomic<bool> stop = false;
        std::thread writer([&stop, path = folder.filePath(QStringLiteral("会话.json"))] {
            const QByteArray data(16 * 1024 * 1024, 'w');
            while (!stop)
                AtomicFile::write(path, data, AtomicFile::Access::ownerOnly);
        });
        std::optional<bool> closedOnExec;
        const QDeadlineTimer deadline(30'000);
        while (!closedOnExec && !deadline.hasExpired())
            closedOnExec = temporaryClosedOnExec(folder.path());
        stop = true;
        writer.join();
        QVERIFY2(closedOnExec.has_value(), "no write seen under way");
        QVERIFY(*closedOnExec);
    }

    // A writer killed mid-write (kill -9) leaves its temporary file; the next write into the folder
    // removes it once no writer could still be at work on it. Files that merely look like one stay:
    // other names, a link, one with a second name, one a live writer holds, one written a moment
    // ago, and one named as earlier versions named theirs, unless the caller asks for those.
    void killedWritersLeftoversGo()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("会话.json"));
        QVERIFY(writeFile(target, "old"));
        // A temporary file with data in it, as a writer killed mid-write leaves.
        const auto writtenInto = [&folder] {
            const QStringList hidden = hiddenFiles(folder.path());
            return std::any_of(hidden.cbegin(), hidden.cend(),
                               [&folder](const QString &name) { return QFileInfo(folder.filePath(name)).size() > 0; });
        };
        QStringList left;
        // Tried again when the kill landed between two writes, or before a new write had written
        // anything (slow under the sanitizers); an empty leftover is cleared for the next try.
        for (int attempt = 0; attempt < 20 && left.isEmpty(); ++attempt) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QLatin1String(keepWritingArgument), target});
            QVERIFY(writer.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(writtenInto(), 10000);
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            left = hiddenFiles(folder.path());
            if (!writtenInto()) {
                for (const QString &name : std::as_const(left))
                    QVERIFY(QFile::remove(folder.filePath(name)));
                left.clear();
            }
        }
        QCOMPARE(left.size(), 1);
        const QString leftover = folder.filePath(left.first());
        QVERIFY(QFileInfo(leftover).size() > 0);
        // Just killed: it could as well be a writer at work that has not taken its lock yet.
        QCOMPARE(AtomicFile::removeLeftovers(folder.path()), 0);
        QVERIFY(age(leftover, AtomicFile::leftoverAge + 1));

        const QStringList lookalikes{QStringLiteral(".vornalis-write-notes"),
                                     QStringLiteral(".vornalis-write-ABC1234"),
                                     QStringLiteral("vornalis-write-ABC123"),
                                     QStringLiteral(".vornalis-write-ABC12?"),
                                     QStringLiteral(".vornalis-write-Held01"),
                                     QStringLiteral(".会话.json.AbC123"),
                                     QStringLiteral("hard.txt")};
        for (const QString &name : lookalikes) {
            QVERIFY(writeFile(folder.filePath(name), "mine"));
            QVERIFY(age(folder.filePath(name), AtomicFile::formerLeftoverAge + 1));
        }
        const QString hard = folder.filePath(QStringLiteral("hard.txt"));
        QVERIFY(::link(QFile::encodeName(hard).constData(),
                       QFile::encodeName(folder.filePath(QStringLiteral(".vornalis-write-Hard01"))).constData())
                == 0);
        QVERIFY(QFile::link(hard, folder.filePath(QStringLiteral(".vornalis-write-Link01"))));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".vornalis-write-Dir001")));
        QVERIFY(writeFile(folder.filePath(QStringLiteral(".vornalis-write-Young1")), "mine"));
        const int held =
            ::open(QFile::encodeName(folder.filePath(QStringLiteral(".vornalis-write-Held01"))).constData(),
                   O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

        QCOMPARE(AtomicFile::write(folder.filePath(QStringLiteral("其他.txt")), "x", AtomicFile::Access::ownerOnly), 0);
        ::close(held);
        QVERIFY(!QFile::exists(leftover));
        QStringList expected = lookalikes
                               + QStringList{QStringLiteral(".vornalis-write-Hard01"),
                                             QStringLiteral(".vornalis-write-Link01"),
                                             QStringLiteral(".vornalis-write-Dir001"),
                                             QStringLiteral(".vornalis-write-Young1"),
                                             QStringLiteral("会话.json"),
                                             QStringLiteral("其他.txt")};
        expected.sort();
        QStringList found =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.sort();
        QCOMPARE(found, expected);

        // Asked for by name, an earlier version's leftover goes once it is a day old, and the one
        // its writer held once the writer is done with it; the file they were to replace stays.
        const QRegularExpression targets(QStringLiteral("会话\\.json"));
        QCOMPARE(AtomicFile::removeLeftovers(folder.path(), targets), 2);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral(".会话.json.AbC123"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral(".vornalis-write-Held01"))));
        QVERIFY(QFile::exists(target));
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], keepWritingArgument) == 0)
        return keepWriting(argc, argv);
    QCoreApplication application(argc, argv);
    TestAtomicFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AtomicFile.moc"
