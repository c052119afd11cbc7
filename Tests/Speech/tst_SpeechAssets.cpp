/*
 * Tests SpeechAssets::reserve against FakeSpeechEngine, which records each call and the reserved
 * locale list. Locales match across spellings such as en_US and en-US, or letter case. When
 * reservations are full, the earliest reserved locale not in the keeping list is released before
 * reserving. Each row logs a unique marker first, and loggedSince returns only the messages after
 * it.
 */
#include "Platform/Core/DiagnosticsLog.h"
#include "Speech/SpeechAssets.h"
#include "Support/FakeSpeechEngine.h"

#include <QtTest>

class TestSpeechAssets : public QObject {
    Q_OBJECT

    static QStringList loggedSince(const QString &marker)
    {
        // Looks only at the last 20 lines and strips the prefix up to "] "; the marker itself is
        // left out.
        QStringList logged;
        bool after = false;
        for (const QString &line : DiagnosticsLog::shared().recentLines(20)) {
            const QString message = line.section(QStringLiteral("] "), 1);
            if (after)
                logged.append(message);
            // Set after the check, so collection starts with the line following the marker.
            after = after || message == marker;
        }
        return logged;
    }

private slots:
    void reserve_data()
    {
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("keeping");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("reservedAfter");

        // en_US already matches en-US, so nothing is called or logged.
        QTest::newRow("already reserved, other spelling") << QStringList{"en-US"} << "en_US" << QStringList{}
                                                          << QStringList{} << QStringList{} << QStringList{"en-US"};
        QTest::newRow("free slot") << QStringList{"fr-FR"} << "en-US" << QStringList{} << QStringList{"reserve en-US"}
                                   << QStringList{"已预留识别语言 en-US"} << QStringList{"fr-FR", "en-US"};
        // fr-FR is the one reserved locale not kept, so it is released before en-US is reserved.
        QTest::newRow("full: oldest not kept is released")
            << QStringList{"zh-CN", "fr-FR"} << "en-US" << QStringList{"zh-CN", "en-US"}
            << QStringList{"release fr-FR", "reserve en-US"}
            << QStringList{"识别语言预留已满，释放 fr-FR", "已预留识别语言 en-US"} << QStringList{"zh-CN", "en-US"};
        // zh-cn and fr_FR keep both reservations, so nothing is released, the reservation is tried
        // anyway and fails, and the list stays as it was.
        QTest::newRow("full: everything kept, reservation still tried")
            << QStringList{"zh-CN", "fr-FR"} << "en-US" << QStringList{"zh-cn", "fr_FR"} << QStringList{"reserve en-US"}
            << QStringList{"未预留识别语言 en-US: 已满"} << QStringList{"zh-CN", "fr-FR"};
    }

    void reserve()
    {
        QFETCH(QStringList, reserved);
        QFETCH(QString, locale);
        QFETCH(QStringList, keeping);
        FakeSpeechEngine engine;
        engine.reserved = reserved;
        // The data tag makes each row's marker distinct, so lines from earlier rows are not picked
        // up.
        const QString marker = QStringLiteral("--- %1").arg(QTest::currentDataTag());
        DiagnosticsLog::shared().log(marker);

        SpeechAssets::reserve(locale, keeping, engine);

        QTEST(engine.calls, "calls");
        QTEST(engine.reserved, "reservedAfter");
        QTEST(loggedSince(marker), "logged");
    }

    // A reservation that fails after every conversation is told once per launch.
    void failureIsToldOnce()
    {
        FakeSpeechEngine engine;
        engine.reserved = {QStringLiteral("zh-CN"), QStringLiteral("fr-FR")};
        const QString marker = QStringLiteral("--- told once");
        DiagnosticsLog::shared().log(marker);
        // Passing the reserved list as the keeping list leaves nothing to release, so each of the
        // three calls fails, yet only one line is logged.
        for (int conversation = 0; conversation < 3; ++conversation)
            SpeechAssets::reserve(QStringLiteral("de-DE"), engine.reserved, engine);
        QCOMPARE(loggedSince(marker), QStringList{"未预留识别语言 de-DE: 已满"});
    }
};

QTEST_GUILESS_MAIN(TestSpeechAssets)
#include "tst_SpeechAssets.moc"
