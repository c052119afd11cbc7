/*
 * Tests DataFileLocator::find, which is given a data subfolder name, a file name and the
 * executable's folder, and returns the file's path or an empty string. Each row lays out empty
 * files under a fresh temporary folder and makes the executable's folder. It then sets
 * VORNALIS_SOURCE_DIR for the one call to find and compares the result with the expected path
 * under the same root.
 */
#include "Platform/Core/DataFileLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A name no real data file has, so the working folder and the real source tree never answer.
const QString fileName = QStringLiteral("locator-probe.tsv");

// Creates an empty file at path after making its parent folders; a failed open is recorded by
// QVERIFY but only returns from touch.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestDataFileLocator : public QObject {
    Q_OBJECT

private slots:
    // Layouts under one temporary folder: an installed prefix, a source tree with its build
    // folder, and a source tree named by VORNALIS_SOURCE_DIR.
    void findsTheCopyForTheExecutable_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("sourceDir");
        QTest::addColumn<QString>("expected");
        // Row paths are relative to the temporary root: an installed copy under share/vornalis and
        // an in-tree copy under third_party_data/gloss.
        const QString installed = QStringLiteral("prefix/share/vornalis/") + fileName;
        const QString inTree = QStringLiteral("tree/third_party_data/gloss/") + fileName;
        QTest::newRow("installed") << QStringList{installed} << "prefix/bin"
                                   << "" << installed;
        QTest::newRow("build tree, from the executable upwards") << QStringList{inTree} << "tree/build/Tests/Platform"
                                                                 << "" << inTree;
        QTest::newRow("installed copy wins over a tree above it")
            << QStringList{QStringLiteral("tree/build/install/share/vornalis/") + fileName, inTree}
            << "tree/build/install/bin"
            << "" << QStringLiteral("tree/build/install/share/vornalis/") + fileName;
        QTest::newRow("source folder named in the environment") << QStringList{inTree} << "elsewhere/bin"
                                                                << "tree" << inTree;
        // The file name matches, but it sits under another subfolder than the requested gloss, so
        // find must return nothing.
        QTest::newRow("another folder's copy is not taken")
            << QStringList{QStringLiteral("tree/third_party_data/silero-vad/") + fileName} << "tree/build"
            << ""
            << "";
        QTest::newRow("nothing") << QStringList{} << "prefix/bin"
                                 << ""
                                 << "";
    }
    void findsTheCopyForTheExecutable()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, executableFolder);
        QFETCH(QString, sourceDir);
        QFETCH(QString, expected);
        QTemporaryDir root;
        for (const QString &file : files)
            touch(root.filePath(file));
        // The executable's folder is made even where no file lives beside it, as in the
        // environment row.
        QDir().mkpath(root.filePath(executableFolder));
        // The variable is saved so the value set for this row does not leak into later rows; an
        // empty sourceDir gives it an empty value.
        const QByteArray saved = qgetenv("VORNALIS_SOURCE_DIR");
        qputenv("VORNALIS_SOURCE_DIR", sourceDir.isEmpty() ? QByteArray() : root.filePath(sourceDir).toLocal8Bit());
        const QString found = DataFileLocator::find(QStringLiteral("gloss"), fileName, root.filePath(executableFolder));
        qputenv("VORNALIS_SOURCE_DIR", saved);
        // An empty expected value means no result; any other is resolved under the same temporary
        // root as the files.
        QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestDataFileLocator)
#include "tst_DataFileLocator.moc"
