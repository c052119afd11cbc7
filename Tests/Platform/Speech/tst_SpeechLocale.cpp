/*
 * Checks how SpeechLocale::bcp47 normalises each part of a locale identifier. Per the rows, the
 * language is lower-case, a four-letter script is title-cased, a two-letter region is upper-case,
 * digit regions are kept and longer subtags are lower-case. Blanks and empty parts are dropped.
 * languageCode must equal the first subtag of the normalised form.
 */
#include "Platform/Speech/SpeechLocale.h"

#include <QtTest>

class TestSpeechLocale : public QObject {
    Q_OBJECT

private slots:
    void normalisesEachSubtag_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscore region") << QStringLiteral("en_us") << QStringLiteral("en-US");
        QTest::newRow("upper-case language") << QStringLiteral("EN-gb") << QStringLiteral("en-GB");
        QTest::newRow("script and region") << QStringLiteral("zh_hans_cn") << QStringLiteral("zh-Hans-CN");
        QTest::newRow("numeric region") << QStringLiteral("es-419") << QStringLiteral("es-419");
        QTest::newRow("variant stays lower") << QStringLiteral("de-DE-1996") << QStringLiteral("de-DE-1996");
        // A five-letter second subtag is treated as a variant and lower-cased, not as a region.
        QTest::newRow("long variant") << QStringLiteral("sl-ROZAJ") << QStringLiteral("sl-rozaj");
        // The first subtag is the language whatever its length: never a script or region.
        QTest::newRow("four-letter first") << QStringLiteral("Abcd-us") << QStringLiteral("abcd-US");
        QTest::newRow("two-letter first") << QStringLiteral("EN") << QStringLiteral("en");
        // The surrounding blanks, the doubled underscore and the trailing dash all vanish, leaving
        // en-US.
        QTest::newRow("blank and separators") << QStringLiteral("  en__US- ") << QStringLiteral("en-US");
        QTest::newRow("empty") << QString() << QString();
    }

    void normalisesEachSubtag()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, expected);
        QCOMPARE(SpeechLocale::bcp47(identifier), expected);
        // For the empty row, section gives an empty string too.
        QCOMPARE(SpeechLocale::languageCode(identifier), expected.section(QLatin1Char('-'), 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestSpeechLocale)
#include "tst_SpeechLocale.moc"
