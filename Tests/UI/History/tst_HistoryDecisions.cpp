// What the history views decide without a screen: meta lines, minutes, export
// names and texts, the search, select-all and copy order, and the summary card.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "UI/History/ConversationExport.h"
#include "UI/History/ConversationSelection.h"
#include "UI/History/ConversationText.h"
#include "UI/History/SummaryCard.h"

#include <QtTest>

using namespace historyFixtures;

// Each private slot is one Qt Test function; a slot ending in _data fills the table that the slot
// of the same name without the suffix then reads one row at a time through QFETCH.
class TestHistoryDecisions : public QObject {
    Q_OBJECT

private slots:
    void minutes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("minutes");
        // The rows expect whole minutes rounded down, with one as the smallest value: 119 s is 1
        // min 59 s and still gives 1, 150 s gives 2, and 0 s gives 1 rather than 0.
        QTest::newRow("0 s") << 0.0 << qint64(1);
        QTest::newRow("30 s") << 30.0 << qint64(1);
        QTest::newRow("59 s") << 59.0 << qint64(1);
        QTest::newRow("1 min 59 s") << 119.0 << qint64(1);
        QTest::newRow("2 min") << 120.0 << qint64(2);
        QTest::newRow("2 min 30 s") << 150.0 << qint64(2);
        // A NaN duration also gives 1.
        QTest::newRow("not a number") << std::nan("") << qint64(1);
    }
    void minutes()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, minutes);
        QCOMPARE(ConversationText::minutes(seconds), minutes);
    }

    void metaLines()
    {
        // A fixed locale and time zone keep the formatted date and time the same on any machine.
        const QLocale locale(QLocale::Chinese, QLocale::China);
        const QTimeZone zone("Asia/Shanghai");
        // The 12 * 60 + 5 here appears as 12 分钟 below, which agrees with minutes() dropping the
        // extra 5 seconds.
        SessionRecord record = conversation(QStringLiteral("周会"), 0, {}, 12 * 60 + 5);
        // The fixture gets an empty line list, so these 86 appended lines are the whole count
        // shown as 86 句.
        for (int i = 0; i < 86; ++i)
            record.segments.append(line(QStringLiteral("x"), std::nullopt));
        // The four formats differ in date style and parts: the row and sheet use the long date,
        // the detail and subtitle the short one, and only the row and sheet carry the minutes.
        QCOMPARE(ConversationText::rowMeta(record, locale, zone),
                 QStringLiteral("2026年3月1日 17:00 · 12 分钟 · 86 句 · 同时听"));
        QCOMPARE(ConversationText::detailSummary(record, locale, zone),
                 QStringLiteral("2026/3/1 17:00 · 86 句 · 同时听"));
        QCOMPARE(ConversationText::sheetSummary(record, locale, zone),
                 QStringLiteral("2026年3月1日 17:00 · 86 句 · 12 分钟"));
        QCOMPARE(ConversationText::recordSubtitle(record, locale, zone), QStringLiteral("同时听 · 2026/3/1 17:00"));
    }

    void exportFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("Coffee chat") << "md" << QStringLiteral("Coffee chat.md");
        QTest::newRow("slash") << QStringLiteral("A/B 周会") << "txt" << QStringLiteral("A-B 周会.txt");
        // Titles are cut at 24 characters before the extension is added.
        QTest::newRow("30 characters cut to 24") << QStringLiteral("123456789012345678901234567890") << "srt"
                                                 << QStringLiteral("123456789012345678901234.srt");
        // The cut comes before the slash replacement: the 27-character title keeps its first 24,
        // 23 digits and a slash, and that one slash becomes a hyphen.
        QTest::newRow("cut first, then replaced")
            << QStringLiteral("12345678901234567890123/5/7") << "md" << QStringLiteral("12345678901234567890123-.md");
        // With no title the name is only the dot and the extension.
        QTest::newRow("empty") << QString() << "md" << QStringLiteral(".md");
        // One user-perceived character each, whatever their UTF-16 length.
        QTest::newRow("emoji count once") << QStringLiteral("👍🏽").repeated(30) << "md"
                                          << QStringLiteral("👍🏽").repeated(24) + QStringLiteral(".md");
        // The prefix takes 7 of the 24 characters, so only 17 of the English title are left, which
        // is "Weekly planning m".
        QTest::newRow("recovery prefix spends characters")
            << QStringLiteral("（未正常结束）Weekly planning meeting") << "md"
            << QStringLiteral("（未正常结束）Weekly planning m.md");
    }
    void exportFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(ConversationExport::fileName(title, extension), name);
    }

    void exportTexts()
    {
        const SessionRecord record = threeConversations().first();
        // The md and srt extensions pick the store's markdown and srt exports; txt and any other
        // extension fall back to plain text.
        QCOMPARE(ConversationExport::text(record, QStringLiteral("md")), HistoryStore::markdown(record));
        QCOMPARE(ConversationExport::text(record, QStringLiteral("srt")), HistoryStore::srt(record, true));
        QCOMPARE(ConversationExport::text(record, QStringLiteral("txt")), HistoryStore::plainText(record));
        QCOMPARE(ConversationExport::text(record, QStringLiteral("other")), HistoryStore::plainText(record));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // The table lists the titles oldest first, and search() reverses them to compare.
        const QStringList all{"Weekly Sync 周会", "Lecture: attention", "Coffee chat"};
        QTest::newRow("empty matches all") << QString() << all;
        QTest::newRow("title, any case") << QStringLiteral("COFFEE") << QStringList{"Coffee chat"};
        QTest::newRow("English line, any case") << QStringLiteral("budget") << QStringList{"Weekly Sync 周会"};
        QTest::newRow("Chinese line") << QStringLiteral("注意力") << QStringList{"Lecture: attention"};
        QTest::newRow("Chinese title") << QStringLiteral("周会") << QStringList{"Weekly Sync 周会"};
        QTest::newRow("no match") << QStringLiteral("zebra") << QStringList{};
        // A single space matches all three because every title contains a space, so the query is
        // not trimmed to empty.
        QTest::newRow("one space, not trimmed") << QStringLiteral(" ") << all;
        // "Attention" matches both the title and a line of the same record, but that record is
        // listed only once.
        QTest::newRow("attention: title and line") << QStringLiteral("Attention") << QStringList{"Lecture: attention"};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        QList<SessionRecord> records = threeConversations();
        // The filter keeps the order it is given, so the expected titles are reversed the same way
        // at the next step.
        std::reverse(records.begin(),
                     records.end()); // newest first, as the store lists them
        QStringList found;
        for (const SessionRecord &record : ConversationSelection::filtered(records, query))
            found << record.title;
        QStringList expected = titles;
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(found, expected);
    }

    void selectAllComparesCounts()
    {
        const QList<SessionRecord> records = threeConversations();
        // Only the first two records are visible; the third stands for one hidden by a search.
        const QList<SessionRecord> visible = records.mid(0, 2);
        // Two others checked under an earlier search: the counts match, so it reads
        // "全不选" and clears.
        const QSet<QUuid> others{QUuid::createUuid(), QUuid::createUuid()};
        // The button title compares only the two counts, not which IDs are checked, so two IDs
        // unrelated to the visible rows still read as everything checked.
        QCOMPARE(ConversationSelection::selectAllTitle(others.size(), visible.size()), QStringLiteral("全不选"));
        // In that case select-all clears every check, including the ones that are not visible.
        QVERIFY(ConversationSelection::afterSelectAll(others, visible).isEmpty());
        // One of the two checked: "全选" checks exactly the visible ones.
        const QSet<QUuid> one{records[2].id};
        QCOMPARE(ConversationSelection::selectAllTitle(one.size(), visible.size()), QStringLiteral("全选"));
        // Otherwise the result is exactly the visible IDs, and the hidden checked record is
        // dropped.
        QCOMPARE(ConversationSelection::afterSelectAll(one, visible), (QSet<QUuid>{records[0].id, records[1].id}));
        QCOMPARE(ConversationSelection::copyButtonTitle(3), QStringLiteral("复制 3 段"));
    }

    void copyOrderIsOldestFirst()
    {
        QList<SessionRecord> records = threeConversations();
        std::reverse(records.begin(), records.end());
        // The twin has the same date as the record it copies but sits last in the list.
        SessionRecord twin = records[1];
        twin.id = QUuid::createUuid();
        twin.title = QStringLiteral("same date, later in the store");
        records.append(twin);
        // The fourth ID belongs to no record, so checkedRecords leaves it out and returns three.
        const QSet<QUuid> checked{records[0].id, records[1].id, twin.id, QUuid::createUuid()};
        const QList<SessionRecord> picked = ConversationSelection::checkedRecords(records, checked);
        QCOMPARE(picked.size(), 3);
        QStringList order;
        for (const SessionRecord &record : ConversationSelection::oldestFirst(picked))
            order << record.title;
        // The twin comes after the record with the same date, so records with equal dates keep
        // their list order.
        QCOMPARE(order, (QStringList{"Lecture: attention", "same date, later in the store", "Coffee chat"}));
        QCOMPARE(ConversationText::copyStatus(2), QStringLiteral("已复制 2 段对话"));
        QCOMPARE(ConversationText::copyLogLine(2, 1834), QStringLiteral("复制 2 段对话到剪贴板 (1834 字符)"));
        // One per user-perceived character: "a", the thumbs-up with skin tone, which is two code
        // points and four UTF-16 units, and "中" make 3.
        QCOMPARE(ConversationText::characterCount(QStringLiteral("a👍🏽中")), 3);
    }

    void summaryCard_data()
    {
        QTest::addColumn<LocalModelAvailability>("availability");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("explanationStart");
        // Only the available state shows the seal symbol; the other three share the hourglass and
        // one headline and differ only in the explanation.
        QTest::newRow("available") << LocalModelAvailability::available << "checkmark.seal"
                                   << QStringLiteral("本机支持本地大模型 · 整理功能开发中")
                                   << QStringLiteral("本机的模型服务器有回应");
        QTest::newRow("not enabled") << LocalModelAvailability::notEnabled << "hourglass"
                                     << QStringLiteral("本机暂时用不了整理")
                                     << QStringLiteral("还没有配置本机的模型服务器");
        QTest::newRow("not ready") << LocalModelAvailability::notReady << "hourglass"
                                   << QStringLiteral("本机暂时用不了整理")
                                   << QStringLiteral("本机的模型服务器没有回应");
        QTest::newRow("other") << LocalModelAvailability::other << "hourglass" << QStringLiteral("本机暂时用不了整理")
                               << QStringLiteral("本地模型当前不可用。");
    }
    void summaryCard()
    {
        QFETCH(LocalModelAvailability, availability);
        QFETCH(QString, symbol);
        QFETCH(QString, headline);
        QFETCH(QString, explanationStart);
        const SummaryCard card = SummaryCard::forAvailability(availability);
        QCOMPARE(card.symbol, symbol);
        QCOMPARE(card.headline, headline);
        // Only the start of the explanation is compared; on failure the whole text is printed.
        QVERIFY2(card.explanation.startsWith(explanationStart), qPrintable(card.explanation));
    }
};

// QTEST_MAIN builds the application and runs every slot in order; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestHistoryDecisions)
#include "tst_HistoryDecisions.moc"
