/*
 * Tests SessionRecord's JSON form, its text search and its memory use, along with the raw names of
 * the audio enums. Records go out with toJson and back with fromJson, sometimes through serialized
 * bytes. A saved file must also come back byte for byte through HistoryStore::encode. The search
 * tests compare matches with an oracle that lowers each line's English and the query with
 * QString::toLower and looks for Chinese exactly as typed. They cover hand-picked characters and
 * then every Latin-1 pair. The memory test uses glibc's mallinfo2 to measure what fromJson
 * allocates per line.
 */
#include "Model/AudioSource.h"
#include "Model/HistoryStore.h"
#include "Model/ScenePreset.h"
#include "Model/SessionRecord.h"
#include "Support/Sanitizer.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <malloc.h>

namespace {

// Only English and an optional Chinese are set; id, time and the other members keep Segment's
// defaults.
Segment line(const QString &english, const std::optional<QString> &chinese = std::nullopt)
{
    Segment segment;
    segment.english = english;
    segment.chinese = chinese;
    return segment;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Invalid JSON or a non-object document yields an empty object here; whether that is readable is
// left to fromJson.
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
        QList<Segment> lines{line(QStringLiteral("a/b"), QStringLiteral("甲")), line(QStringLiteral("second"))};
        lines[1].origin = AudioChannel::mic;
        record.segments = lines;
        // Audio files are keyed by a channel's raw value.
        record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("X-我.m4a")}};
        record.inProgress = false;

        const QJsonObject json = *record.toJson();
        // The date is written in UTC with a trailing Z and no fraction of a second.
        QCOMPARE(json.value("date").toString(), QStringLiteral("2026-03-01T12:00:05Z"));
        QCOMPARE(SessionRecord::fromJson(parse(QJsonDocument(json).toJson())), record);

        // A false inProgress is kept apart from an absent one: clearing both must drop their keys,
        // and reading back must restore them as absent.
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
        // The 900 ms are dropped, not rounded up to the next second.
        QCOMPARE(back->date, QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // Every row shares these members and differs only in date, segments and the optional
        // members.
        const QByteArray head =
            "\"id\":\"0F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6\",\"title\":\"t\",\"duration\":3,\"sourceLabel\":\"听我说\"";
        const QByteArray okLine = "{\"id\":\"1F8A2C1E-1B2C-4D3E-8F90-A1B2C3D4E5F6\",\"english\":\"a\",\"time\":0}";
        QTest::newRow("plain") << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[" + okLine + "]}"
                               << true;
        // 20:00 at +08:00 is 12:00 UTC, the same instant the reading test expects of every
        // readable row.
        QTest::newRow("offset date") << "{" + head + ",\"date\":\"2026-03-01T20:00:00+08:00\",\"segments\":[]}" << true;
        QTest::newRow("null optionals")
            << "{" + head
                   + ",\"date\":\"2026-03-01T12:00:00Z\",\"segments\":[],\"audioFiles\":null,\"inProgress\":null}"
            << true;
        // The reader refuses a fractional date instead of dropping the fraction as writing does.
        QTest::newRow("fractional date") << "{" + head + ",\"date\":\"2026-03-01T12:00:00.5Z\",\"segments\":[]}"
                                         << false;
        QTest::newRow("date without zone")
            << "{" + head + ",\"date\":\"2026-03-01T12:00:00\",\"segments\":[]}" << false;
        QTest::newRow("date as number") << "{" + head + ",\"date\":0,\"segments\":[]}" << false;
        QTest::newRow("missing segments") << "{" + head + ",\"date\":\"2026-03-01T12:00:00Z\"}" << false;
        // One bad line, here one with an unknown channel, makes the whole record unreadable.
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
            // An absent or null inProgress reads back as absent.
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
        // An empty query matches even a record with no title and no lines.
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
        // Chinese is compared case-sensitively, unlike the title and English.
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
        // An empty English column adds no line at all, so the first row tests a record without
        // lines.
        if (!english.isEmpty())
            record.segments.append(line(english, chinese.isEmpty() ? std::nullopt : std::optional(chinese)));
        QCOMPARE(record.matches(query), expected);
    }

    // The search over the compact lines answers what lowering each line's English and looking for
    // the lowered query in it answers, and finds the Chinese as typed.
    void searchAnswersAsLoweringEachLine_data()
    {
        QTest::addColumn<QList<Segment>>("lines");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        const auto one = [](const char *english, const char *chinese = nullptr) {
            Segment segment = line(QString::fromUtf8(english));
            if (chinese)
                segment.chinese = QString::fromUtf8(chinese);
            return QList<Segment>{segment};
        };
        const auto row = [](const char *name, const QList<Segment> &lines, const char *query, bool expected) {
            QTest::newRow(name) << lines << QString::fromUtf8(query) << expected;
        };
        row("latin-1 english, upper-case query", one("Meeting in Zürich"), "ZÜRICH", true);
        row("latin-1 english, lower-case query", one("MEETING IN ZÜRICH"), "zürich", true);
        // Lowering keeps ß but turns the query into "strasse", so the two never meet.
        row("sharp s does not lower to ss", one("Straße"), "STRASSE", false);
        row("sharp s as typed", one("STRAßE"), "straß", true);
        // The micro sign and Greek capital mu lower to different characters.
        row("micro sign is not greek mu", one("µ-law"), "Μ", false);
        row("micro sign", one("µ-LAW"), "µ-law", true);
        // The Kelvin sign lowers to an ordinary k, so this query lowers to "kelvin".
        row("kelvin sign lowers to k", one("Kelvin"), "\u212Aelvin", true);
        row("long s is not s", one("Kelvins"), "\u017F", false);
        row("query beyond latin-1", one("naïve"), "Ω", false);
        row("dotted capital I in english", one("İstanbul"), "İSTANBUL", true);
        // Lowering İ does not give a bare i followed by s, so a plain lower-case query misses it.
        row("dotted capital I against plain i", one("İstanbul"), "istanbul", false);
        row("dotted capital I query, latin-1 english", one("Istanbul"), "İstanbul", false);
        row("emoji in english", one("Launch 🚀 — go"), "LAUNCH 🚀", true);
        row("chinese held in english", one("我们开会吧"), "开会", true);
        row("chinese translation", one("the budget", "预算会议"), "预算", true);
        row("chinese not folded", one("x", "Budget 预算"), "budget", false);
        row("traditional is not simplified", one("x", "预算"), "預算", false);
        row("empty english", one(""), "a", false);
        row("empty query", one("anything"), "", true);
        row("one character", one("abc"), "B", true);
        const QList<Segment> two{line(QStringLiteral("alpha"), QStringLiteral("预算")),
                                 line(QStringLiteral("beta — x"), QStringLiteral("会议"))};
        // Matching never joins text across lines, nor a line's English with its Chinese.
        row("across two english lines", two, "alphabeta", false);
        row("across two chinese lines", two, "预算会议", false);
        row("across english and chinese", two, "alpha预算", false);
        row("wide english then its chinese", two, "x会议", false);
        row("second line", two, "BETA —", true);
    }

    void searchAnswersAsLoweringEachLine()
    {
        QFETCH(QList<Segment>, lines);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        // The answer by lowering each line's own text: the table holds true to it.
        bool lowered = query.isEmpty();
        for (const Segment &segment : std::as_const(lines))
            lowered = lowered || segment.english.toLower().contains(query.toLower())
                      || (segment.chinese && segment.chinese->contains(query));
        QCOMPARE(lowered, expected);

        SessionRecord record;
        // The title holds none of the queries, so only the lines can match; the empty query
        // matches regardless.
        record.title = QStringLiteral("标题");
        record.segments = lines;
        QCOMPARE(record.matches(query), expected);
    }

    // Every pair of Latin-1 characters, and the characters beyond Latin-1 that lower into it.
    void searchLowersEveryLatin1CharacterAsTheText()
    {
        QList<QChar> queries;
        // The queries cover every Latin-1 code unit, NUL included.
        for (char16_t c = 0; c < 256; ++c)
            queries.append(QChar(c));
        // Kelvin sign, angstrom sign, dotted capital I, long s, Greek capital mu and capital sharp
        // s.
        queries << QChar(0x212A) << QChar(0x212B) << QChar(0x0130) << QChar(0x017F) << QChar(0x039C) << QChar(0x1E9E);
        // Each line is "<c>" and each query "<q", so the query lines q up against c alone. A pair
        // fails only when search and lowering disagree on those two characters, over 255 times 262
        // pairs.
        for (char16_t c = 1; c < 256; ++c) {
            SessionRecord record;
            record.title = QStringLiteral("标题");
            record.segments.append(line(QStringLiteral("<") + QChar(c) + QStringLiteral(">")));
            for (const QChar q : std::as_const(queries)) {
                const QString query = QStringLiteral("<") + q;
                const bool lowered = record.segments.first().english.toLower().contains(query.toLower());
                if (record.matches(query) != lowered)
                    QFAIL(qPrintable(QStringLiteral("U+%1 against U+%2")
                                         .arg(int(c), 4, 16, QLatin1Char('0'))
                                         .arg(int(q.unicode()), 4, 16, QLatin1Char('0'))));
            }
        }
    }

    // A saved file read and written again is the same, byte for byte.
    void fileRoundTripKeepsEveryByte()
    {
        QFile file(QStringLiteral(VORNALIS_TEST_DATA_DIR "/sessions/edge-cases.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        const auto record = SessionRecord::fromJson(QJsonDocument::fromJson(saved).object());
        QVERIFY(record);
        QCOMPARE(record->segments.size(), 6);
        // Encoding must reproduce the file exactly, so key order, number format and the escaping
        // of the quotes, backslash and slash in line one all matter.
        QCOMPARE(*HistoryStore::encode(*record), saved);

        const Segment latin1 = record->segments.at(1);
        // Line one stores Chinese and speaker as present empty strings, not as absent values.
        QCOMPARE(latin1.chinese, std::optional<QString>(QString()));
        QCOMPARE(latin1.speaker, std::optional<QString>(QString()));
        QVERIFY(!latin1.end && !latin1.language);
        QCOMPARE(latin1.english, text("Zürich, Straße, µ-law, ÿ and \"quotes\" \\ a/b"));
        const Segment wide = record->segments.at(3);
        // An end of zero stays present rather than being read as absent.
        QCOMPARE(wide.end, std::optional<double>(0.0));
        QCOMPARE(wide.english, text("Launch 🚀 — go İstanbul"));
        QCOMPARE(record->segments.at(4).language, std::optional<QString>(QString()));
        QVERIFY(!record->segments.at(4).chinese);
    }

    // A long history keeps every line in memory: a loaded line of an ordinary meeting costs its
    // texts (about 60 Latin-1 characters and 20 Chinese ones) and little more.
    void aLoadedLineIsCompact()
    {
#ifdef VORNALIS_ASAN
        QSKIP("the sanitizer's allocator keeps its own books");
#endif
        // With 2000 lines, the record's fixed cost is small beside the per-line cost being
        // measured.
        constexpr int kLines = 2000;
        SessionRecord record;
        record.title = QStringLiteral("周会");
        record.date = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        record.sourceLabel = QStringLiteral("同时听");
        QList<Segment> lines;
        for (int i = 0; i < kLines; ++i) {
            Segment segment =
                line(QStringLiteral("Line %1 of an ordinary meeting, where we talk about the budget.").arg(i),
                     QStringLiteral("这是一次关于预算的普通会议的第 %1 句。").arg(i));
            segment.end = i * 4.0;
            segment.origin = AudioChannel::system;
            lines.append(segment);
        }
        record.segments = lines;
        // The JSON object is built before measuring and stays alive, so its memory is outside the
        // difference; the source lines and record are freed first.
        const QJsonObject object = QJsonDocument::fromJson(*HistoryStore::encode(record)).object();
        lines.clear();
        record = {};

        const auto inUse = [] {
            // uordblks counts bytes in use in heap chunks and hblkhd bytes in mmapped blocks;
            // their sum is the memory allocated at that moment.
            const struct mallinfo2 info = mallinfo2();
            return static_cast<double>(info.uordblks + info.hblkhd);
        };
        const double before = inUse();
        const auto loaded = SessionRecord::fromJson(object);
        const double perLine = (inUse() - before) / kLines;
        QVERIFY(loaded && loaded->segments.size() == kLines);
        // The average over all lines must stay below 220 bytes, which leaves room for the texts
        // and little more per line.
        QVERIFY2(perLine < 220.0, qPrintable(QStringLiteral("%1 bytes a line").arg(perLine)));
    }
    void enumerationsHaveTheirRawValues()
    {
        // The channels' raw values are the Chinese texts, and an English name such as "mic" is not
        // accepted.
        QCOMPARE(rawValue(AudioChannel::mic), QStringLiteral("我"));
        QCOMPARE(audioChannelFromRaw(QStringLiteral("电脑")), AudioChannel::system);
        QVERIFY(!audioChannelFromRaw(QStringLiteral("mic")));
        QCOMPARE(audioSourceFromRaw(QStringLiteral("both")), AudioSource::both);
        // Source names are matched case-sensitively: "Both" is refused.
        QVERIFY(!audioSourceFromRaw(QStringLiteral("Both")));
        QCOMPARE(title(AudioSource::system), QStringLiteral("听电脑"));
        QCOMPARE(source(ScenePreset::video), AudioSource::system);
        // Presets map to sources: video listens to the computer only, a meeting to both.
        QCOMPARE(source(ScenePreset::meeting), AudioSource::both);
        QCOMPARE(title(ScenePreset::conversation), QStringLiteral("面对面 / 讲座"));
        QCOMPARE(scenePresetFromRaw(QStringLiteral("practice")), ScenePreset::practice);
    }
};

QTEST_GUILESS_MAIN(TestSessionRecord)
#include "tst_SessionRecord.moc"
