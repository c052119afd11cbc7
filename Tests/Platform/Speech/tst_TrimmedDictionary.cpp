/*
 * Checks that TrimmedDictionary::forModel writes into a given folder a copy of the model's
 * dictionary that keeps only words the language model contains, pronunciation variants included. A
 * later call reuses that copy without rewriting it. When the folder cannot be made or the language
 * model cannot be read, it returns the model's own dictionary path. An engine given a folder for
 * such copies writes one named after the locale when it builds a decoder. Every test skips when no
 * en-US model is found under the default root.
 */
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Platform/Speech/TrimmedDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

std::optional<SpeechModel> englishModel()
{
    return SpeechModelLocator::modelIn(SpeechModelLocator::defaultModelRoot(), QStringLiteral("en-US"));
}

// The head words of a dictionary file, pronunciation variants included ("read(2)").
QSet<QByteArray> headWords(const QString &path)
{
    QSet<QByteArray> words;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return words;
    while (!file.atEnd())
        words.insert(file.readLine().split(' ').value(0));
    return words;
}

} // namespace

class TestTrimmedDictionary : public QObject {
    Q_OBJECT

private slots:
    void keepsTheLanguageModelsWordsOnly()
    {
        const auto model = englishModel();
        if (!model)
            QSKIP("no en-us model installed");
        QTemporaryDir folder;
        const QString path = TrimmedDictionary::forModel(*model, folder.path());
        QCOMPARE(QFileInfo(path).path(), folder.path());

        const QSet<QByteArray> words = headWords(path);
        const QSet<QByteArray> all = headWords(model->dictionary);
        // "aaberg" is in the dictionary but not in the language model; "read" has two pronunciations.
        QVERIFY(all.contains("aaberg") && !words.contains("aaberg"));
        for (const char *kept : {"meeting", "budget", "read", "read(2)"})
            QVERIFY2(words.contains(kept), kept);
        // The copy must have fewer than two-thirds as many head words as the full dictionary.
        QVERIFY(words.size() < all.size() * 2 / 3);

        // Made once: a later call finds the copy.
        const QDateTime written = QFileInfo(path).lastModified();
        QCOMPARE(TrimmedDictionary::forModel(*model, folder.path()), path);
        QCOMPARE(QFileInfo(path).lastModified(), written);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }

    void fallsBackOnTheModelsOwn()
    {
        const auto model = englishModel();
        if (!model)
            QSKIP("no en-us model installed");
        QTemporaryDir folder;
        // A plain file named "file" makes "file/sub" impossible to create as a folder.
        QFile blocker(folder.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // A folder that cannot be made.
        QCOMPARE(TrimmedDictionary::forModel(*model, blocker.fileName() + QStringLiteral("/sub")), model->dictionary);
        // A language model that cannot be read.
        SpeechModel broken = *model;
        broken.languageModel = folder.filePath(QStringLiteral("missing.lm.bin"));
        QCOMPARE(TrimmedDictionary::forModel(broken, folder.path()), model->dictionary);
    }

    void engineDecodersLoadTheTrimmedCopy()
    {
        if (!englishModel())
            QSKIP("no en-us model installed");
        QTemporaryDir folder;
        QString folderPath = folder.path();
        // The third argument gives the folder for trimmed copies. The folder path is captured by
        // value, so the lambda does not refer to the QTemporaryDir.
        PocketsphinxEngine engine({}, {}, [folderPath] { return folderPath; });
        QVERIFY(engine.createDecoder(QStringLiteral("en-US"), false, {}) != nullptr);
        const QStringList copies = QDir(folderPath).entryList({QStringLiteral("*.dict")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The copy's name begins with the locale followed by a dash.
        QVERIFY(copies.first().startsWith(QStringLiteral("en-US-")));
    }
};

QTEST_GUILESS_MAIN(TestTrimmedDictionary)
#include "tst_TrimmedDictionary.moc"
