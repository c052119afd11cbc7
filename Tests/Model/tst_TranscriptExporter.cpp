/*
 * Tests TranscriptExporter's Markdown, plain-text, SRT and clipboard output against expected files
 * and inline strings. It also covers time stamps, cue ends, whole minutes and locale-dependent
 * date text. Most tests share one exporter fixed to a Chinese locale and UTC, so the output does
 * not depend on the machine's settings, and build their records from the weekly and empty
 * fixtures. HistoryStore's text builders are checked against that same exporter.
 */
#include "Model/HistoryStore.h"
#include "Model/TranscriptExporter.h"

#include <QFile>
#include <QtTest>

namespace {

Segment line(const QString &english, const std::optional<QString> &chinese, double time,
             std::optional<double> end = std::nullopt)
{
    Segment segment;
    segment.english = english;
    segment.chinese = chinese;
    segment.time = time;
    segment.end = end;
    return segment;
}

// The conversation behind the expected files in Tests/data/exports.
SessionRecord weekly()
{
    // The lines include one past an hour (later than the 3599 s duration), one held in Chinese
    // with language zh, one with a channel and speaker, and two with ends.
    SessionRecord record;
    record.title = QStringLiteral("周会 Weekly/Sync");
    record.date = QDateTime(QDate(2026, 3, 1), QTime(12, 5, 9), Qt::UTC);
    record.duration = 3599;
    record.sourceLabel = QStringLiteral("同时听");
    QList<Segment> lines{
        line(QStringLiteral("Welcome to the weekly sync."), QStringLiteral("欢迎参加每周例会。"), 1.25),
        line(QStringLiteral("Let's start."), std::nullopt, 2.3, 2.4),
        line(QStringLiteral("我们先看预算。"), std::nullopt, 5),
        line(QStringLiteral("The budget is tight."), QStringLiteral("预算很紧。"), 9, 9.2),
        line(QStringLiteral("See you next week."), QStringLiteral("下周见。"), 3725.5),
    };
    lines[2].language = QStringLiteral("zh");
    lines[3].language = QStringLiteral("en");
    lines[3].origin = AudioChannel::system;
    lines[3].speaker = QStringLiteral("说话人 1");
    record.segments = lines;
    return record;
}

SessionRecord emptyRecord()
{
    SessionRecord record;
    record.title = QStringLiteral("空会话");
    record.date = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), Qt::UTC);
    record.duration = 59;
    record.sourceLabel = QStringLiteral("听我说");
    return record;
}

QString expected(const QString &name)
{
    QFile file(QStringLiteral(VORNALIS_TEST_DATA_DIR "/exports/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing expected file");
    return QString::fromUtf8(file.readAll());
}

const TranscriptExporter chinaUtc(QLocale(QLocale::Chinese, QLocale::China), QTimeZone::utc());

} // namespace

class TestTranscriptExporter : public QObject {
    Q_OBJECT

private slots:
    void exportsEqualTheExpectedFiles()
    {
        const SessionRecord record = weekly();
        QCOMPARE(chinaUtc.markdown(record), expected(QStringLiteral("weekly.md")));
        QCOMPARE(chinaUtc.plainText(record), expected(QStringLiteral("weekly.txt")));
        QCOMPARE(chinaUtc.srt(record, true), expected(QStringLiteral("weekly.srt")));
        QCOMPARE(chinaUtc.clipboardText(QList<SessionRecord>{record, emptyRecord()}),
                 expected(QStringLiteral("clipboard.txt")));
    }

    void emptyRecords()
    {
        const SessionRecord record = emptyRecord();
        // The header shows 59 s as 0 minutes; with no lines, only the title and header are
        // written.
        QCOMPARE(chinaUtc.markdown(record), QStringLiteral("# 空会话\n\n2026年2月28日 23:59 · 0 分钟 · 听我说\n\n"));
        QCOMPARE(chinaUtc.plainText(record), QString());
        QCOMPARE(chinaUtc.srt(record, true), QString());
        QCOMPARE(chinaUtc.clipboardText(QList<SessionRecord>{}), QString());
        // A list of one record gives the same text as that record alone.
        QCOMPARE(chinaUtc.clipboardText(QList<SessionRecord>{record}), chinaUtc.clipboardText(record));
    }

    void clipboardOfThreeRecords()
    {
        SessionRecord last = weekly();
        last.title = QStringLiteral("最后");
        const QString text = chinaUtc.clipboardText(QList<SessionRecord>{emptyRecord(), weekly(), last});
        // Three records are joined by two separators, with none after the last.
        QCOMPARE(text.count(QString::fromUtf8(TranscriptExporter::kClipboardSeparator)), 2);
        QVERIFY(text.endsWith(chinaUtc.clipboardText(last)));
        QVERIFY(text.endsWith(chinaUtc.plainText(last)));
    }

    void singleLanguageSrtPrintsTheTextOnce()
    {
        SessionRecord record;
        record.segments = {line(QStringLiteral("Hello"), std::nullopt, 0),
                           line(QStringLiteral("World"), QStringLiteral("世界"), 3)};
        // Without both languages, a cue prints the Chinese when present, else the English. Hello's
        // cue ends where the next line starts, at 3 s, and the last line runs 3 s, to 6 s.
        QCOMPARE(
            chinaUtc.srt(record, false),
            QStringLiteral("1\n00:00:00,000 --> 00:00:03,000\nHello\n\n2\n00:00:03,000 --> 00:00:06,000\n世界\n\n"));
    }

    void cueEnds_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("end");  // negative: absent
        QTest::addColumn<double>("next"); // negative: last line
        QTest::addColumn<QString>("timing");
        // Per these rows, a cue without an end runs to the next line's start but lasts at least 1
        // s, and the last cue runs 3 s. A given end wins but is stretched to at least 0.5 s, so
        // 10.2 becomes 10.5.
        QTest::newRow("last line lasts 3 s") << 1.25 << -1.0 << -1.0 << "00:00:01,250 --> 00:00:04,250";
        QTest::newRow("short end stretched to 0.5 s") << 10.0 << 10.2 << -1.0 << "00:00:10,000 --> 00:00:10,500";
        QTest::newRow("next line close: 1 s") << 5.0 << -1.0 << 5.4 << "00:00:05,000 --> 00:00:06,000";
        QTest::newRow("next line later: its start") << 5.0 << -1.0 << 9.0 << "00:00:05,000 --> 00:00:09,000";
        QTest::newRow("end ignores the next line") << 5.0 << 8.0 << 6.0 << "00:00:05,000 --> 00:00:08,000";
        QTest::newRow("next line earlier (other channel)") << 5.0 << -1.0 << 2.0 << "00:00:05,000 --> 00:00:06,000";
    }

    void cueEnds()
    {
        QFETCH(double, time);
        QFETCH(double, end);
        QFETCH(double, next);
        QFETCH(QString, timing);
        SessionRecord record;
        record.segments.append(
            line(QStringLiteral("a"), QStringLiteral("甲"), time, end < 0 ? std::nullopt : std::optional(end)));
        if (next >= 0)
            record.segments.append(line(QStringLiteral("b"), QStringLiteral("乙"), next));
        // Only the first cue is checked, with both its texts.
        QVERIFY(chinaUtc.srt(record, true).startsWith(QStringLiteral("1\n") + timing + QStringLiteral("\na\n甲\n\n")));
    }

    void timeStamps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("stamp");
        // 2.3 is stored slightly below 2.3, so its milliseconds truncate to 299.
        QTest::newRow("truncated milliseconds") << 2.3 << "00:00:02,299";
        // 3725.5 s is 1 hour, 2 minutes and 5.5 seconds.
        QTest::newRow("hours") << 3725.5 << "01:02:05,500";
        // Hours are not limited to two digits.
        QTest::newRow("beyond 99 hours") << 360000.0 << "100:00:00,000";
        QTest::newRow("too large for 64 bits") << 1e300 << "2500000000000000:00:00,000";
        QTest::newRow("not a number") << std::nan("") << "00:00:00,000";
        QTest::newRow("negative, in an edited file") << -61.25 << "00:-1:-1,750";
    }

    void timeStamps()
    {
        QFETCH(double, seconds);
        QFETCH(QString, stamp);
        QCOMPARE(TranscriptExporter::timeStamp(seconds), stamp);
    }

    void wholeMinutes()
    {
        // Minutes are truncated: 119 s counts as 1 minute.
        QCOMPARE(TranscriptExporter::wholeMinutes(59), 0);
        QCOMPARE(TranscriptExporter::wholeMinutes(119), 1);
        QCOMPARE(TranscriptExporter::wholeMinutes(3599), 59);
    }

    void historyStoreBuildsWithTheUsersLocale()
    {
        const SessionRecord record = weekly();
        QCOMPARE(HistoryStore::plainText(record), chinaUtc.plainText(record));
        // HistoryStore's Markdown uses the date text of a default-constructed exporter.
        QVERIFY(HistoryStore::markdown(record).contains(TranscriptExporter().dateText(record.date)));
        // The US English date text carries no weekday name.
        QVERIFY(!TranscriptExporter(QLocale(QLocale::English, QLocale::UnitedStates))
                     .dateText(record.date)
                     .contains(QStringLiteral("Sunday")));
    }

    // Qt 6.4 has no day-period field: zh_TW's "Bh:mm" would print a stray "B".
    void dayPeriodBecomesMorningOrAfternoon_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("zh_TW") << QLocale(QStringLiteral("zh_TW")) << QStringLiteral("下午3:04");
        QTest::newRow("zh_CN") << QLocale(QStringLiteral("zh_CN")) << QStringLiteral("15:04");
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << QStringLiteral("3:04 PM");
    }

    void dayPeriodBecomesMorningOrAfternoon()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        const QDateTime date(QDate(2026, 3, 1), QTime(15, 4), QTimeZone::utc());
        const QString text = TranscriptExporter(locale, QTimeZone::utc()).dateText(date);
        QVERIFY2(text.endsWith(QLatin1Char(' ') + time), qPrintable(text));
        // The time format itself must not contain the day-period letter.
        QVERIFY(!TranscriptExporter::timeFormat(locale, QLocale::LongFormat).contains(u'B'));
    }
};

QTEST_GUILESS_MAIN(TestTranscriptExporter)
#include "tst_TranscriptExporter.moc"
