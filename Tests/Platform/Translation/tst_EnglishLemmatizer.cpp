/*
 * Checks the lemmas that EnglishLemmatizer finds for a word: irregular forms from its exception
 * list and regular forms from suffix rules, each with an inflection kind. Words that only look
 * inflected, or are too short to cut, must give no lemma. The shared lemmatizer comes from
 * GlossFixture. readsTheExceptionList loads a small tab-separated file that it writes itself, and
 * then loads a missing file to check that the rules still work without it.
 */
#include "Platform/Translation/EnglishLemmatizer.h"
#include "Support/GlossFixture.h"

#include <QtTest>

// Registers the enum so that it can serve as a test data column.
Q_DECLARE_METATYPE(EnglishLemmatizer::Inflection)

class TestEnglishLemmatizer : public QObject {
    Q_OBJECT

private slots:
    void lemmas_data()
    {
        using I = EnglishLemmatizer::Inflection;
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("lemma"); // empty: no lemma at all
        QTest::addColumn<I>("inflection");
        QTest::newRow("irregular past") << "made"
                                        << "make" << I::past;
        QTest::newRow("irregular plural") << "children"
                                          << "child" << I::plural;
        QTest::newRow("irregular comparative") << "better"
                                               << "good" << I::comparative;
        QTest::newRow("-ies") << "studies"
                              << "study" << I::plural;
        QTest::newRow("-es") << "boxes"
                             << "box" << I::plural;
        QTest::newRow("-s") << "swimmers"
                            << "swimmer" << I::plural;
        QTest::newRow("doubled -ed") << "stopped"
                                     << "stop" << I::past;
        QTest::newRow("-ed after e") << "closed"
                                     << "close" << I::past;
        QTest::newRow("-ing after e") << "making"
                                      << "make" << I::ing;
        QTest::newRow("doubled -ing") << "swimming"
                                      << "swim" << I::ing;
        QTest::newRow("-er") << "faster"
                             << "fast" << I::comparative;
        QTest::newRow("-ier") << "happier"
                              << "happy" << I::comparative;
        QTest::newRow("doubled -est") << "biggest"
                                      << "big" << I::superlative;
        QTest::newRow("-ly") << "quickly"
                             << "quick" << I::adverb;
        // Words ending in -ss or -us are not cut back as plurals.
        QTest::newRow("-ss is no plural") << "glass"
                                          << "" << I::none;
        QTest::newRow("-us is no plural") << "bus"
                                          << "" << I::none;
        QTest::newRow("too short to cut") << "is"
                                          << "" << I::none;
    }

    void lemmas()
    {
        QFETCH(QString, word);
        QFETCH(QString, lemma);
        QFETCH(EnglishLemmatizer::Inflection, inflection);
        const QList<EnglishLemmatizer::Lemma> found = GlossFixture::lemmatizer()->lemmas(word);
        // An empty lemma column means no lemma may be found. On failure the first lemma found is
        // printed.
        if (lemma.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.value(0).lemma));
            return;
        }
        // A word can yield several candidates, so the expected lemma is searched for rather than
        // taken from the front.
        const auto it = std::find_if(found.begin(), found.end(), [&](const auto &l) { return l.lemma == lemma; });
        QVERIFY2(it != found.end(), qPrintable(word));
        QCOMPARE(it->inflection, inflection);
        // The irregular form comes first.
        if (it->irregular)
            QCOMPARE(found.front().lemma, lemma);
    }

    void readsTheExceptionList()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(EnglishLemmatizer::fileName));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Of the four lines, the comment and the line without tabs are skipped, which leaves two
        // irregular forms.
        file.write("# form, lemma, kind\nwent\tgo\tpast\nmice\tmouse\tplural\nbroken line\n");
        file.close();
        const auto lemmatizer = EnglishLemmatizer::load(path);
        QCOMPARE(lemmatizer->irregularForms(), 2);
        QCOMPARE(lemmatizer->lemmas(QStringLiteral("went")).front().lemma, QStringLiteral("go"));
        QCOMPARE(lemmatizer->lemmas(QStringLiteral("mice")).front().inflection, EnglishLemmatizer::Inflection::plural);
        // Without the file the rules still work.
        const auto rulesOnly = EnglishLemmatizer::load(dir.filePath(QStringLiteral("absent.tsv")));
        QCOMPARE(rulesOnly->irregularForms(), 0);
        QCOMPARE(rulesOnly->lemmas(QStringLiteral("walked")).front().lemma, QStringLiteral("walk"));
    }
};

QTEST_GUILESS_MAIN(TestEnglishLemmatizer)
#include "tst_EnglishLemmatizer.moc"
