/*
 * Tests how the binder turns configuration changes into translation sessions for a LiveTranslator,
 * using a factory that builds each session over one fake engine on a manual clock. Setting a
 * configuration makes and runs a session, and repeating the same one does nothing. Invalidating,
 * changing or clearing the configuration cancels the current session, and the first two also make
 * a new one. Destroying the binder must leave no reference to its session behind.
 */
#include "Platform/Core/ManualClock.h"
#include "Platform/Translation/FakeTranslationEngine.h"
#include "Platform/Translation/TranslationSession.h"
#include "Translate/LiveTranslator.h"
#include "Translate/TranslationTaskBinder.h"

#include <QtTest>

class TestTranslationTaskBinder : public QObject {
    Q_OBJECT

private slots:
    void handsOverOneSessionPerConfigurationChange()
    {
        ManualClock clock;
        LiveTranslator translator(clock);
        QStringList results;
        translator.onResult = [&](const QUuid &, const QString &text) { results.append(text); };
        auto engine = std::make_shared<FakeTranslationEngine>(clock);
        QList<std::shared_ptr<TranslationSession>> made;
        // The factory keeps every session it makes in `made`, so the test can count how many the
        // binder asked for and check which were cancelled.
        TranslationTaskBinder binder(translator, [&](const TranslationConfiguration &configuration) {
            made.append(std::make_shared<TranslationSession>(configuration, engine));
            return made.last();
        });

        // With no session yet, this text waits in the translator's pending list; its result shows
        // up once the first session runs.
        translator.translate(QStringLiteral("early"), QUuid::createUuid());
        binder.setConfiguration(std::nullopt);
        QVERIFY(made.isEmpty());

        const TranslationConfiguration configuration(QStringLiteral("en"), QStringLiteral("zh-Hans"));
        binder.setConfiguration(configuration);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->configuration().source(), QStringLiteral("en"));
        QVERIFY(translator.hasActiveSession());
        QCOMPARE(results, QStringList{QStringLiteral("〔译〕early")});

        binder.setConfiguration(configuration); // unchanged: nothing happens
        QCOMPARE(made.size(), 1);

        // A fresh session is made for the same configuration even though it is unchanged, and the
        // previous one is cancelled.
        binder.invalidate();
        QCOMPARE(made.size(), 2);
        QVERIFY(made[0]->isCancelled());
        QVERIFY(!made[1]->isCancelled());
        QCOMPARE(binder.session(), made[1]);

        binder.setConfiguration(TranslationConfiguration(QStringLiteral("fr"), QStringLiteral("zh-Hans")));
        QCOMPARE(made.size(), 3);
        QVERIFY(made[1]->isCancelled());

        // Clearing the configuration cancels the current session without making another, so
        // session() becomes empty.
        binder.setConfiguration(std::nullopt);
        QCOMPARE(made.size(), 3);
        QVERIFY(made[2]->isCancelled());
        QVERIFY(!binder.session());
    }

    void aPreparedSessionIsReleasedOnceByTheTranslator()
    {
        ManualClock clock;
        LiveTranslator translator(clock);
        auto engine = std::make_shared<FakeTranslationEngine>(clock);
        engine->setReadiness(LanguageAvailability::Status::supported);
        // A weak_ptr, so the test holds no owner itself and use_count counts only the binder's and
        // the translator's references.
        std::weak_ptr<TranslationSession> made;
        {
            TranslationTaskBinder binder(translator, [&](const TranslationConfiguration &configuration) {
                auto session = std::make_shared<TranslationSession>(configuration, engine);
                made = session;
                return session;
            });
            binder.setConfiguration(TranslationConfiguration(QStringLiteral("en"), QStringLiteral("zh-Hans")));
            // Moving the clock and running queued events lets the translator's loop take up the
            // prepared session before its owners are counted.
            clock.advance(1);
            QCoreApplication::processEvents();
            QCOMPARE(made.use_count(), 2); // the binder and the translator's loop
        }
        // The binder cancels its session as it goes, and the loop lets it go.
        QVERIFY(made.expired());
    }
};

QTEST_GUILESS_MAIN(TestTranslationTaskBinder)
#include "tst_TranslationTaskBinder.moc"
