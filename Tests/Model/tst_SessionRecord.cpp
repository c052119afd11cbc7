#include "Model/AudioSource.h"
#include "Model/ScenePreset.h"
#include "Model/SessionRecord.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

Segment line(const QString &english, const std::optional<QString> &chinese = std::nullopt)
{
    Segment segment;
    segment.english = english;
    segment.chinese = chinese;
    return segment;
}

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestSessionRecord : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEveryMember()
    {
        SessionRecord record;
        record.title = QStringLiteral("周会");
        record.date = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 5), Qt::UTC);
        record.duration = 125.5;
        record.sourceLabel = title(AudioSource::both);
        record.segments = {line(QStringLiteral("a/b"), QStringLiteral("甲")), line(QStringLiteral("second"))};
        record.segments[1].origin = AudioChannel::mic;
        record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("X-我.m4a")}};
        record.inProgress = false;

        const QJsonObject json = *record.toJson();
        QCOMPARE(json.value("date").toString(), QStringLiteral("2026-03-01T12:00:05Z"));
        QCOMPARE(SessionRecord::fromJson(parse(QJsonDocument(json).toJson())), record);

        SessionRecord bare = record;
        bare.audioFiles.reset();
        bare.inProgress.reset();
        const QJsonObject bareJson = *bare.toJson();
        QVERIFY(!bareJson.contains("audioFiles") && !bareJson.contains("inProgress"));
        QCOMPARE(SessionRecord::fromJson(bareJson), bare);
    }

    void fractionOfASecondIsDropped()
    {
        SessionRecord record;
        record.date = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 900), Qt::UTC);
        const auto back = SessionRecord::fromJson(*record.toJson());
        QCOMPARE(back->date, QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        const QByteArray head =
            "\"id\":\"0F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6\",\"title\":\"t\",\"duration\":3,\"sourceLabel\":\"听我说\"";
        const QByteArray okLine = "{\"id\":\"1F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6\",\"english\":\"a\",\"time\":0}";
        QTest::newRow("plain") << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[" + okLine + "]}"
                               << true;
        QTest::newRow("offset date") << "{" + head + ",\"date\":\"2026-03-01T20:00:00+08:00\",\"segments\":[]}" << true;
        QTest::newRow("null optionals")
            << "{" + head
                   + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[],\"audioFiles\":null,\"inProgress\":null}"
            << true;
        QTest::newRow("fractional date") << "{" + head + ",\"date\":\"2026-03-01T12:00:00.5Z\",\"segments\":[]}"
                                         << false;
        QTest::newRow("date without zone")
            << "{" + head + ",\"date\":\"2026-03-01T12:00:00\",\"segments\":[]}" << false;
        QTest::newRow("date as number") << "{" + head + ",\"date\":0,\"segments\":[]}" << false;
        QTest::newRow("missing segments") << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\"}" << false;
        QTest::newRow("bad line") << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[" + okLine
                                         + ",{\"id\":\"1F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6\",\"english\":\"a\","
                                           "\"time\":0,\"origin\":\"x\"}]}"
                                  << false;
        QTest::newRow("inProgress as text")
            << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[],\"inProgress\":\"yes\"}" << false;
        QTest::newRow("audio file not text")
            << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[],\"audioFiles\":{\"我\":1}}" << false;
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const auto record = SessionRecord::fromJson(parse(json));
        QCOMPARE(record.has_value(), readable);
        if (record) {
            QCOMPARE(record->date, QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
            QVERIFY(!record->inProgress);
        }
    }

    void matches_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty query, no lines") << ""
                                               << ""
                                               << ""
                                               << "" << true;
        QTest::newRow("title any case") << "Weekly Sync"
                                        << ""
                                        << ""
                                        << "weekly" << true;
        QTest::newRow("upper-case query, lower-case english") << ""
                                                              << "the budget"
                                                              << ""
                                                              << "BUDGET" << true;
        QTest::newRow("chinese exact") << ""
                                       << "x"
                                       << "预算 API"
                                       << "API" << true;
        QTest::newRow("chinese other case") << ""
                                            << "x"
                                            << "预算 api"
                                            << "API" << false;
        QTest::newRow("no hit") << "t"
                                << "hello"
                                << "你好"
                                << "bye" << false;
    }

    void matches()
    {
        QFETCH(QString, title);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        SessionRecord record;
        record.title = title;
        if (!english.isEmpty())
            record.segments.append(line(english, chinese.isEmpty() ? std::nullopt : std::optional(chinese)));
        QCOMPARE(record.matches(query), expected);
    }

    void enumerationsHaveTheirRawValues()
    {
        QCOMPARE(rawValue(AudioChannel::mic), QStringLiteral("我"));
        QCOMPARE(audioChannelFromRaw(QStringLiteral("电脑")), AudioChannel::system);
        QVERIFY(!audioChannelFromRaw(QStringLiteral("mic")));
        QCOMPARE(audioSourceFromRaw(QStringLiteral("both")), AudioSource::both);
        QVERIFY(!audioSourceFromRaw(QStringLiteral("Both")));
        QCOMPARE(title(AudioSource::system), QStringLiteral("听电脑"));
        QCOMPARE(source(ScenePreset::video), AudioSource::system);
        QCOMPARE(source(ScenePreset::meeting), AudioSource::both);
        QCOMPARE(title(ScenePreset::conversation), QStringLiteral("面对面 / 讲座"));
        QCOMPARE(scenePresetFromRaw(QStringLiteral("practice")), ScenePreset::practice);
    }
};

QTEST_GUILESS_MAIN(TestSessionRecord)
#include "tst_SessionRecord.moc"
