/*
 * Checks UpdateFeed::parse and newestAfter against feeds built in memory. Each test makes items
 * with item(), wraps them under an "items" key with feedOf(), parses the bytes and asserts which
 * items survive and which one is offered. Data-driven rows cover version ordering, items with one
 * missing or mistyped field, and input that is not a feed at all.
 */
#include "Platform/Update/UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestUpdateFeed : public QObject {
    Q_OBJECT

    static QJsonObject item(const QString &version)
    {
        return QJsonObject{{QStringLiteral("version"), version},
                           {QStringLiteral("displayVersion"), QStringLiteral("v") + version},
                           {QStringLiteral("url"), QStringLiteral("https://example.org/") + version},
                           {QStringLiteral("length"), 10},
                           {QStringLiteral("signature"), QStringLiteral("c2ln")}};
    }

    static QByteArray feedOf(const QJsonArray &items)
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson();
    }

private slots:
    void newestNewerVersionIsChosen_data()
    {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("expected"); // empty: nothing is offered

        QTest::newRow("newer among older") << QStringList{"0.0.9", "0.2.0", "0.1.1"} << "0.2.0";
        // Compared as text, "0.9.0" would sort after "0.10.0"; the expected answer requires each
        // dotted part to be compared as a number (10 > 9).
        QTest::newRow("numbers, not text") << QStringList{"0.9.0", "0.10.0"} << "0.10.0";
        QTest::newRow("same version") << QStringList{"0.1.0"} << "";
        QTest::newRow("same with a trailing zero") << QStringList{"0.1.0.0"} << "";
        // 0.1 likewise equals 0.1.0, so neither version here is newer.
        QTest::newRow("older only") << QStringList{"0.0.1", "0.1"} << "";
        // Versions with a suffix, letters or a prefix are not offered, even where they might read
        // as newer.
        QTest::newRow("not dotted numbers") << QStringList{"0.2.0-beta", "1.x", "v2"} << "";
        QTest::newRow("empty feed") << QStringList{} << "";
    }

    void newestNewerVersionIsChosen()
    {
        QFETCH(QStringList, versions);
        QFETCH(QString, expected);
        QJsonArray items;
        for (const QString &version : versions)
            items.append(item(version));
        const auto feed = UpdateFeed::parse(feedOf(items));
        QVERIFY(feed);
        // The current version is 0.1.0 for every row, and the expected column is written against
        // it.
        const auto newest = feed->newestAfter(QStringLiteral("0.1.0"));
        QCOMPARE(newest ? newest->version : QString(), expected);
        if (newest)
            QCOMPARE(newest->displayVersion, QStringLiteral("v") + expected);
    }

    void incompleteItemsAreLeftOut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value"); // undefined: the field is left out

        QTest::newRow("no url") << "url" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no length") << "length" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("length as text") << "length" << QJsonValue(QStringLiteral("10"));
        QTest::newRow("length zero") << "length" << QJsonValue(0);
        QTest::newRow("no signature") << "signature" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no display version") << "displayVersion" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("version as number") << "version" << QJsonValue(9);
    }

    void incompleteItemsAreLeftOut()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        // The broken item carries the newest version, 9.0, so if it were kept it would be plainly
        // visible in the result.
        QJsonObject broken = item(QStringLiteral("9.0"));
        if (value.isUndefined())
            broken.remove(field);
        else
            broken[field] = value;
        // The feed also holds a bare string where an object belongs; the single expected item
        // shows that parsing still succeeds while dropping both the string and the broken item.
        const auto feed = UpdateFeed::parse(feedOf({broken, QStringLiteral("9.0"), item(QStringLiteral("0.3.0"))}));
        QVERIFY(feed);
        QCOMPARE(feed->items.size(), 1);
        QCOMPARE(feed->items.first().version, QStringLiteral("0.3.0"));
    }

    void notAFeed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("<rss/>");
        // Valid JSON is still refused when the top level is an array, when there is no "items"
        // key, or when "items" is not a list.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no items") << QByteArray("{\"entries\": []}");
        QTest::newRow("items not a list") << QByteArray("{\"items\": {}}");
    }

    void notAFeed()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!UpdateFeed::parse(json));
    }
};

QTEST_GUILESS_MAIN(TestUpdateFeed)
#include "tst_UpdateFeed.moc"
