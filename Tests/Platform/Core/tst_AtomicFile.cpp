// Whole-file writes on a real full disk (a small tmpfs, mounted when the test may) and the
// permissions of the files it writes.

#include "Platform/Core/AtomicFile.h"
#include "Support/SmallFileSystem.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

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
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
