/*
 * Tests that Segment writes a transcript line to a JSON object and reads it back. toJson gives no
 * object when a time is not finite. fromJson accepts only an object with a well-formed id, an
 * English text and a numeric time. It treats null members as absent and ignores unknown ones, but
 * rejects mistyped optional members and unknown channels. The data-driven reading test checks the
 * verdict and, for readable input, that the id and the absent optionals came through.
 */
#include "Model/Segment.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

class TestSegment : public QObject {
    Q_OBJECT

private slots:
    void minimalLineHasThreeMembers()
    {
        Segment line;
        line.english = QStringLiteral("hello");
        line.time = 1.5;
        const QJsonObject json = *line.toJson();
        // Absent optionals are left out, so a line with only English and a time writes exactly
        // these three keys; QJsonObject lists its keys sorted.
        QCOMPARE(json.keys(), (QStringList{"english", "id", "time"}));
        // The id is written without braces and in upper case.
        QCOMPARE(json.value("id").toString(), line.id.toString(QUuid::WithoutBraces).toUpper());
    }

    void fullLineRoundTrips()
    {
        Segment line;
        line.english = QStringLiteral("We need the budget.");
        line.chinese = QStringLiteral("我们需要预算。");
        line.time = 3.25;
        line.end = 5.0;
        line.origin = AudioChannel::system;
        line.speaker = QStringLiteral("说话人 1");
        line.language = QStringLiteral("en");
        const QJsonObject json = *line.toJson();
        // The system channel is written as its raw text value, not as the enum's name.
        QCOMPARE(json.value("origin").toString(), QStringLiteral("电脑"));
        const QByteArray bytes = QJsonDocument(json).toJson();
        // The trip goes through serialized bytes, and Segment equality covers every member, the
        // optional ones included.
        QCOMPARE(Segment::fromJson(QJsonDocument::fromJson(bytes).object()), line);
    }

    void nonFiniteTimesCannotBeWritten()
    {
        Segment line;
        line.time = std::numeric_limits<double>::infinity();
        QVERIFY(!line.toJson());
        line.time = 0;
        line.end = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!line.toJson());
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // Lower-case hex digits; readable rows must still yield the upper-case id the reading test
        // compares against.
        const QByteArray id = "\"id\":\"0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5f6\"";
        QTest::newRow("lower-case id") << "{" + id + ",\"english\":\"a\",\"time\":1}" << true;
        QTest::newRow("nulls are absent") << "{" + id
                                                 + ",\"english\":\"a\",\"time\":1,\"chinese\":null,\"end\":null,"
                                                   "\"origin\":null,\"speaker\":null,\"language\":null}"
                                          << true;
        QTest::newRow("unknown members ignored")
            << "{" + id + ",\"english\":\"a\",\"time\":1,\"mood\":\"calm\"}" << true;
        QTest::newRow("channel me") << "{" + id + ",\"english\":\"a\",\"time\":1,\"origin\":\"我\"}" << true;
        QTest::newRow("unknown channel") << "{" + id + ",\"english\":\"a\",\"time\":1,\"origin\":\"他\"}" << false;
        QTest::newRow("missing english") << "{" + id + ",\"time\":1}" << false;
        QTest::newRow("missing time") << "{" + id + ",\"english\":\"a\"}" << false;
        QTest::newRow("null time") << "{" + id + ",\"english\":\"a\",\"time\":null}" << false;
        QTest::newRow("time as text") << "{" + id + ",\"english\":\"a\",\"time\":\"1\"}" << false;
        QTest::newRow("optional mistyped") << "{" + id + ",\"english\":\"a\",\"time\":1,\"end\":\"2\"}" << false;
        QTest::newRow("braced id") << QByteArray(
            "{\"id\":\"{0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5f6}\",\"english\":\"a\",\"time\":1}")
                                   << false;
        QTest::newRow("bad id") << QByteArray("{\"id\":\"line-1\",\"english\":\"a\",\"time\":1}") << false;
        // Each id is wrong in one place: a hex digit short, one too many, a hyphen moved, a
        // non-hex letter, a plus in place of a hyphen, or a full-width final digit.
        for (const char *bad : {"0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5f", "0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5f6a",
                                "0f8a2c1e1-b2c-4d3e-8f90-a1b2c3d4e5f6", "0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5fg",
                                "0f8a2c1e-1b2c-4d3e-8f90+a1b2c3d4e5f6", "0f8a2c1e-1b2c-4d3e-8f90-a1b2c3d4e5f６"})
            QTest::newRow(bad) << "{\"id\":\"" + QByteArray(bad) + "\",\"english\":\"a\",\"time\":1}" << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // An array document is passed as an array value, so fromJson sees a non-object rather than
        // an empty object.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const auto line = Segment::fromJson(value);
        QCOMPARE(line.has_value(), readable);
        if (line) {
            QCOMPARE(line->id, QUuid::fromString(QStringLiteral("0F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6")));
            // Every readable row, the all-null one included, leaves Chinese, end, speaker and
            // language absent.
            QVERIFY(!line->chinese && !line->end && !line->speaker && !line->language);
        }
    }
};

QTEST_GUILESS_MAIN(TestSegment)
#include "tst_Segment.moc"
