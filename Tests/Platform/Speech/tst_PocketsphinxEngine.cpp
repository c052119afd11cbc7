/*
 * Exercises the speech layer without decoding any audio. It covers locale normalisation, how
 * SpeechModelLocator finds complete models under a folder of empty files, and the order in which
 * the model root is chosen. It also covers the engine's inventory, audio format,
 * installation-request and reservation rules, and how the decoder cleans recognised words and
 * joins them into a sentence. makeModelRoot gives a root with one usable model (en-us) and one
 * incomplete model (fr-fr), so that each check can tell them apart.
 */
#include "Platform/Core/Settings.h"
#include "Platform/Speech/PocketsphinxDecoder.h"
#include "Platform/Speech/PocketsphinxEngine.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechLocale.h"
#include "Platform/Speech/SpeechModelLocator.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Makes an empty file and any missing parent folders. Only the file's presence matters to the
// locator.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY here records the failure and returns from touch only.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A model root laid out like Debian's: a complete en-us and an fr-fr without its dictionary.
void makeModelRoot(const QString &root)
{
    // The mdef file sits in a nested en-us folder, and that folder is what the test later expects
    // as the acoustic model.
    touch(root + QStringLiteral("/en-us/en-us/mdef"));
    // The phone language model sits beside the word model, so the locator must choose en-us.lm.bin
    // over it.
    touch(root + QStringLiteral("/en-us/en-us-phone.lm.bin"));
    touch(root + QStringLiteral("/en-us/en-us.lm.bin"));
    touch(root + QStringLiteral("/en-us/cmudict-en-us.dict"));
    // fr-fr gets no dictionary, which makes it incomplete.
    touch(root + QStringLiteral("/fr-fr/fr-fr/mdef"));
    touch(root + QStringLiteral("/fr-fr/fr-fr.lm.bin"));
}

} // namespace

class TestPocketsphinxEngine : public QObject {
    Q_OBJECT

private slots:
    void localeIdentifiers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("bcp47");
        QTest::newRow("underscore") << "en_US"
                                    << "en-US";
        QTest::newRow("folder name") << "en-us"
                                     << "en-US";
        QTest::newRow("script") << "zh-hans-cn"
                                << "zh-Hans-CN";
        QTest::newRow("language only") << "ZH"
                                       << "zh";
    }

    void localeIdentifiers()
    {
        QFETCH(QString, input);
        QTEST(SpeechLocale::bcp47(input), "bcp47");
    }

    void findsCompleteModelsOnly()
    {
        QTemporaryDir root;
        makeModelRoot(root.path());
        const auto models = SpeechModelLocator::modelsIn(root.path());
        // Only en-us has all three parts, so exactly one model is found.
        QCOMPARE(models.size(), 1);
        QCOMPARE(models[0].locale, QStringLiteral("en-US"));
        QCOMPARE(models[0].acousticModel, root.filePath(QStringLiteral("en-us/en-us")));
        QCOMPARE(models[0].languageModel, root.filePath(QStringLiteral("en-us/en-us.lm.bin"))); // not the phone model
        QCOMPARE(models[0].dictionary, root.filePath(QStringLiteral("en-us/cmudict-en-us.dict")));
        // modelIn accepts the underscore form and normalises it. fr-FR is refused because its
        // dictionary is missing.
        QVERIFY(SpeechModelLocator::modelIn(root.path(), QStringLiteral("en_US")));
        QVERIFY(!SpeechModelLocator::modelIn(root.path(), QStringLiteral("fr-FR")));
        // A root that does not exist gives an empty list rather than an error.
        QVERIFY(SpeechModelLocator::modelsIn(root.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void modelRootOverrides()
    {
        TestEnvironment environment;
        // The variable is cleared first so that the shell's environment cannot decide the default
        // case.
        qunsetenv(SpeechModelLocator::kModelDirVariable);
        QCOMPARE(SpeechModelLocator::modelRoot(), SpeechModelLocator::defaultModelRoot());
        Settings().setValue(QString::fromLatin1(SpeechModelLocator::kModelDirKey), QStringLiteral("/from/settings"));
        // A value in the settings overrides the default root.
        QCOMPARE(SpeechModelLocator::modelRoot(), QStringLiteral("/from/settings"));
        qputenv(SpeechModelLocator::kModelDirVariable, "/from/environment");
        // The environment variable wins over the settings value.
        QCOMPARE(SpeechModelLocator::modelRoot(), QStringLiteral("/from/environment"));
        // Cleared again so that later tests do not inherit the override.
        qunsetenv(SpeechModelLocator::kModelDirVariable);
    }

    void inventoryAndReservations()
    {
        QTemporaryDir root;
        makeModelRoot(root.path());
        // The engine is given a function that returns the root, so it looks only in the temporary
        // folder.
        PocketsphinxEngine engine([&] { return root.path(); });
        QCOMPARE(engine.installedLocales(), QStringList{QStringLiteral("en-US")});
        // An installed model needs no installation request, so the optional is empty.
        QVERIFY(!engine.assetInstallationRequest(QStringLiteral("en-US")));
        // An installed locale reports 16 kHz mono float samples. A locale without a model reports
        // no format.
        QCOMPARE(engine.bestAvailableAudioFormat(QStringLiteral("en-US")),
                 std::optional(AudioFormat::float32(16000, 1)));
        QVERIFY(!engine.bestAvailableAudioFormat(QStringLiteral("zh-CN")));

        // A locale with no folder at all and one with an incomplete folder must both throw
        // modelUnavailable with a message that names the locale, both from the request and from
        // reserve.
        for (const QString &missing : {QStringLiteral("zh-CN"), QStringLiteral("fr-FR")}) {
            try {
                engine.assetInstallationRequest(missing);
                QFAIL("a missing model has no installation request");
            } catch (const SpeechError &error) {
                QCOMPARE(error.kind(), SpeechError::Kind::modelUnavailable);
                QVERIFY(error.message().contains(missing));
            }
            QVERIFY_THROWS_EXCEPTION(SpeechError, engine.reserve(missing));
        }

        // Both spellings normalise to en-US, so two reservations leave a single entry.
        engine.reserve(QStringLiteral("en_US"));
        engine.reserve(QStringLiteral("en-US"));
        QCOMPARE(engine.reservedLocales(), QStringList{QStringLiteral("en-US")});
        // Release succeeds once, and the second call reports that nothing was reserved.
        QVERIFY(engine.release(QStringLiteral("en-US")));
        QVERIFY(!engine.release(QStringLiteral("en-US")));
    }

    void recognisedWordsAreCleaned_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        // A pronunciation variant loses its "(2)" suffix. Sentence markers, silence, noise and
        // filler tokens become empty strings.
        QTest::newRow("variant") << "friday(2)"
                                 << "friday";
        QTest::newRow("plain") << "let's"
                               << "let's";
        QTest::newRow("start") << "<s>"
                               << "";
        QTest::newRow("end") << "</s>"
                             << "";
        QTest::newRow("silence") << "<sil>"
                                 << "";
        QTest::newRow("noise") << "[NOISE]"
                               << "";
        QTest::newRow("filler") << "++UH++"
                                << "";
    }

    void recognisedWordsAreCleaned()
    {
        QFETCH(QString, raw);
        QTEST(PocketsphinxDecoder::cleanWord(raw.toUtf8().constData()), "clean");
    }

    void sentenceText()
    {
        // The first word is capitalised and so is each "i" and "i'm". An empty word list gives an
        // empty string.
        QCOMPARE(PocketsphinxDecoder::sentenceText({"i", "think", "i'm", "in"}), QStringLiteral("I think I'm in"));
        QCOMPARE(PocketsphinxDecoder::sentenceText({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestPocketsphinxEngine)
#include "tst_PocketsphinxEngine.moc"
