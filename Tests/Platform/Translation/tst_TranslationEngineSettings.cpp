/*
 * Tests how TranslationEngineSettings::read combines stored settings with a process environment to
 * choose an engine kind and server options. It also checks that TranslationEngines::create builds
 * a dictionary engine using a dictionary path taken from the environment. Each case writes into a
 * fresh Settings store from TestEnvironment and builds a QProcessEnvironment from scratch, so the
 * test process's real environment plays no part.
 */
#include "Platform/Core/Settings.h"
#include "Platform/Translation/DictionaryTranslationEngine.h"
#include "Platform/Translation/TranslationEngineSettings.h"
#include "Platform/Translation/TranslationEngines.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

using Kind = TranslationEngineSettings::Kind;
// Kind is registered as a metatype so it can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TranslationEngineSettings::Kind)

class TestTranslationEngineSettings : public QObject {
    Q_OBJECT

private slots:
    void choosesTheEngine_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("environment"); // NAME=value pairs
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("url");

        QTest::newRow("nothing set: dictionary") << QVariantMap{} << QStringList{} << Kind::dictionary << QString();
        QTest::newRow("server URL in settings")
            << QVariantMap{{TranslationEngineSettings::kServerURL, "http://127.0.0.1:9000/v1"}} << QStringList{}
            << Kind::server << "http://127.0.0.1:9000/v1";
        // With only the API set, the engine kind is server and the URL falls back to a loopback
        // default for that API.
        QTest::newRow("API alone: its loopback default")
            << QVariantMap{{TranslationEngineSettings::kServerAPI, "libretranslate"}} << QStringList{} << Kind::server
            << "http://127.0.0.1:5000";
        // The environment's engine choice overrides the kind implied by the stored URL, but the
        // URL is still read from settings.
        QTest::newRow("environment wins")
            << QVariantMap{{TranslationEngineSettings::kServerURL, "http://127.0.0.1:9000/v1"}}
            << QStringList{"VORNALIS_TRANSLATION_ENGINE=dictionary"} << Kind::dictionary << "http://127.0.0.1:9000/v1";
        QTest::newRow("fake engine") << QVariantMap{} << QStringList{"VORNALIS_TRANSLATION_ENGINE=fake"} << Kind::fake
                                     << QString();
    }

    void choosesTheEngine()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, environment);
        QFETCH(Kind, kind);
        QFETCH(QString, url);
        TestEnvironment world;
        Settings store(world.settingsPath());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            store.setValue(it.key(), it.value());
        QProcessEnvironment env;
        for (const QString &pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));

        const auto read = TranslationEngineSettings::read(store, env);
        QCOMPARE(read.effectiveKind(), kind);
        // Rows with an empty URL skip the URL check.
        if (!url.isEmpty())
            QCOMPARE(read.serverOptions().url.toString(), url);
        // No row sets the remote opt-in, so allowRemote must be false in every case.
        QVERIFY(!read.serverOptions().allowRemote);
    }

    void explicitDictionaryPathIsUsed()
    {
        TestEnvironment world;
        Settings store(world.settingsPath());
        QProcessEnvironment env;
        // The path does not exist. The engine is still created, and path() must report the path
        // unchanged.
        env.insert(QString::fromLatin1(TranslationEngineSettings::envDictionaryPath),
                   QStringLiteral("/nonexistent/gloss.tsv"));
        env.insert(QString::fromLatin1(TranslationEngineSettings::envAllowRemoteServer), QStringLiteral("1"));
        const auto read = TranslationEngineSettings::read(store, env);
        QVERIFY(read.allowRemoteServer);
        // dynamic_pointer_cast yields null when create returns another engine type, which makes
        // the QVERIFY below fail.
        const auto engine = std::dynamic_pointer_cast<DictionaryTranslationEngine>(TranslationEngines::create(read));
        QVERIFY(engine);
        QCOMPARE(engine->path(), QStringLiteral("/nonexistent/gloss.tsv"));
    }
};

QTEST_GUILESS_MAIN(TestTranslationEngineSettings)
#include "tst_TranslationEngineSettings.moc"
