// The conversation detail offscreen: start tabs, line tags and copy texts,
// export through a fake save panel, deletion, the playback and review slots,
// and the summary tab's card.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Model/VocabStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/DetailAttachments.h"
#include "UI/History/PlaybackBar.h"
#include "UI/History/ReviewSegmentRow.h"
#include "UI/History/ReviewWordButton.h"
#include "UI/History/SummaryTab.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/RoleLabel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace historyFixtures;

namespace {

SessionRecord taggedConversation(bool withAudio)
{
    SessionRecord record = threeConversations().first();
    Segment zh = line(QStringLiteral("我们下周再说。"), std::nullopt, 5.0);
    zh.origin = AudioChannel::system;
    zh.speaker = QStringLiteral("说话人 2");
    zh.language = QStringLiteral("zh");
    record.segments.append(zh);
    record.segments[0].origin = AudioChannel::mic;
    if (withAudio)
        record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("x-我.m4a")}};
    return record;
}

struct DetailRig {
    TestEnvironment environment;
    HistoryStore history;
    FakeDesktopLinks desktop;
    FakeSavePanels panels;
    FakeModelProbe probe;
    int backs = 0;

    std::unique_ptr<ConversationDetail> open(const SessionRecord &record, bool startInReview = false,
                                             const QString &startTab = QStringLiteral("readback"),
                                             VocabStore *vocab = nullptr)
    {
        auto detail = std::make_unique<ConversationDetail>(record, history, vocab, startInReview, startTab, desktop,
                                                           [this] { ++backs; });
        detail->setSaveDialogFactory(panels.factory());
        detail->setModelProbe(&probe);
        detail->resize(520, 560);
        return detail;
    }
};

QStringList texts(QWidget *block)
{
    QStringList found;
    for (auto *chip : block->findChildren<Chip *>())
        found << chip->text();
    for (auto *label : block->findChildren<QLabel *>())
        found << label->text();
    return found;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestConversationDetail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FrameTicker::shared().setTimeSource([] { return 1000.3; });
    }

    void startTab_data()
    {
        QTest::addColumn<bool>("startInReview");
        QTest::addColumn<QString>("startTab");
        QTest::addColumn<ConversationDetail::Tab>("tab");
        QTest::newRow("readback") << false << "readback" << ConversationDetail::Tab::readback;
        QTest::newRow("summary") << false << "summary" << ConversationDetail::Tab::summary;
        QTest::newRow("review wins over summary") << true << "summary" << ConversationDetail::Tab::review;
        QTest::newRow("the name review alone does nothing") << false << "review" << ConversationDetail::Tab::readback;
    }
    void startTab()
    {
        QFETCH(bool, startInReview);
        QFETCH(QString, startTab);
        QFETCH(ConversationDetail::Tab, tab);
        DetailRig rig;
        auto detail = rig.open(threeConversations().first(), startInReview, startTab);
        detail->show();
        QCOMPARE(detail->tab(), tab);
    }

    void linesTagsAndCopies()
    {
        DetailRig rig;
        auto detail = rig.open(taggedConversation(true));
        QList<QVariant> seeks;
        int loads = 0;
        detail->setPlayback({[&loads](const QMap<QString, QString> &) { ++loads; },
                             [&seeks](double time, const std::optional<QString> &channel) {
                                 seeks << QVariant(QString::number(time) + QLatin1Char(' ') + channel.value_or("-"));
                             },
                             nullptr});
        detail->show();
        QCOMPARE(loads, 1);
        const QList<QWidget *> blocks = detail->lineBlocks(ConversationDetail::Tab::readback);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(texts(blocks[0]), (QStringList{"我", "Let's review the Budget.", "我们来看一下预算。"}));
        QCOMPARE(texts(blocks[2]), (QStringList{"电脑", "说话人 2", "中文", "我们下周再说。"}));
        // Every line has a replay button, also one without a channel.
        for (QWidget *block : blocks)
            QVERIFY(block->findChild<QAbstractButton *>(QStringLiteral("replayButton")));
        blocks[1]->findChild<QAbstractButton *>(QStringLiteral("replayButton"))->click();
        blocks[2]->findChild<QAbstractButton *>(QStringLiteral("replayButton"))->click();
        QCOMPARE(seeks, (QList<QVariant>{"3 -", "5 电脑"}));

        // Copy texts: bilingual, English alone with its line break, the
        // Chinese-spoken line alone.
        const SessionRecord record = taggedConversation(true);
        QCOMPARE(ConversationDetail::lineCopyText(record.segments[0]),
                 QStringLiteral("Let's review the Budget.\n我们来看一下预算。"));
        Segment untranslated = line(QStringLiteral("Hi"), std::nullopt);
        QCOMPARE(ConversationDetail::lineCopyText(untranslated), QStringLiteral("Hi\n"));
        std::unique_ptr<QMenu> menu(detail->lineMenu(record.segments[2]));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("复制这句"));
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("我们下周再说。"));
        detail->findChild<QAbstractButton *>(QStringLiteral("copyButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), HistoryStore::clipboardText(record));
    }

    void slotsForPlaybackAndReview()
    {
        DetailRig rig;
        auto detail = rig.open(taggedConversation(true));
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("playbackBar"));
        detail->setPlaybackBar(bar);
        QSet<QUuid> *seen = nullptr;
        detail->setReviewRowFactory(
            [&seen](const Segment &segment, const QString &title, VocabStore *, QSet<QUuid> *revealed) {
                seen = revealed;
                auto *row = new QLabel(title + QStringLiteral(": ") + segment.english);
                row->setObjectName(QStringLiteral("reviewRow"));
                return row;
            });
        detail->show();
        QVERIFY(bar->isVisible());
        detail->setTab(ConversationDetail::Tab::review);
        QVERIFY(bar->isVisible());
        QCOMPARE(seen, &detail->revealed());
        // Review rows for English lines; the Chinese-spoken line keeps its large
        // text.
        const QList<QWidget *> review = detail->lineBlocks(ConversationDetail::Tab::review);
        QCOMPARE(review.size(), 3);
        QVERIFY(review[0]->findChild<QLabel *>(QStringLiteral("reviewRow")));
        QVERIFY(!review[2]->findChild<QLabel *>(QStringLiteral("reviewRow")));
        QVERIFY(detail->findChild<QWidget *>(QStringLiteral("reviewHint"))->isVisible());
        // The summary tab shows neither bar nor lines.
        detail->setTab(ConversationDetail::Tab::summary);
        QVERIFY(!bar->isVisible());

        // Without recordings: no bar, no replay buttons.
        auto plain = rig.open(taggedConversation(false));
        auto *unused = new QWidget;
        plain->setPlaybackBar(unused);
        plain->show();
        QVERIFY(!unused->isVisible());
        QVERIFY(!plain->findChild<QAbstractButton *>(QStringLiteral("replayButton")));
    }

    void theApplicationsPlaybackBarAndReviewRows()
    {
        DetailRig rig;
        VocabStore vocab;
        auto detail = rig.open(taggedConversation(true), false, QStringLiteral("readback"), &vocab);
        DetailAttachments::attach(*detail);
        detail->show();
        auto *bar = detail->findChild<PlaybackBar *>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        detail->setTab(ConversationDetail::Tab::review);
        const QList<QWidget *> review = detail->lineBlocks(ConversationDetail::Tab::review);
        QCOMPARE(review.size(), 3);
        auto *row = review[0]->findChild<ReviewSegmentRow *>();
        QVERIFY(row);
        QVERIFY(!review[2]->findChild<ReviewSegmentRow *>()); // spoken Chinese keeps its text
        // Collecting a word of the row puts it in the book.
        QVERIFY(!row->wordButtons().isEmpty());
        row->wordButtons().first()->click();
        QCOMPARE(vocab.items().size(), 1);
    }

    void longConversationsFillIn()
    {
        DetailRig rig;
        SessionRecord record = threeConversations().first();
        record.segments.clear();
        for (int i = 0; i < 1000; ++i)
            record.segments.append(line(QStringLiteral("Line %1").arg(i), QStringLiteral("第 %1 句").arg(i), i));
        auto detail = rig.open(record);
        QVERIFY(detail->lineBlocks(ConversationDetail::Tab::readback).size() < 1000);
        QTRY_COMPARE(detail->lineBlocks(ConversationDetail::Tab::readback).size(), 1000);
        QCOMPARE(texts(detail->lineBlocks(ConversationDetail::Tab::readback).last()),
                 (QStringList{"Line 999", "第 999 句"}));
    }

    void exportWritesTheExportersText_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("extension");
        QTest::newRow("Markdown") << 0 << "md";
        QTest::newRow("plain text") << 1 << "txt";
        QTest::newRow("subtitles") << 2 << "srt";
    }
    void exportWritesTheExportersText()
    {
        QFETCH(int, item);
        QFETCH(QString, extension);
        DetailRig rig;
        SessionRecord record = taggedConversation(false);
        record.title = QStringLiteral("A/B 周会");
        auto detail = rig.open(record);
        detail->exportMenu()->actions().at(item)->trigger();
        QCOMPARE(rig.panels.state->proposed, QStringList{QStringLiteral("A-B 周会.") + extension});
        const QString path = rig.environment.root() + QStringLiteral("/out.") + extension;
        rig.panels.answer(path);
        QCOMPARE(readFile(path), ConversationExport::text(record, extension));
        QCOMPARE(rig.desktop.revealed, QStringList{path});
    }

    void exportCancelledOrFailing()
    {
        DetailRig rig;
        auto detail = rig.open(taggedConversation(false));
        detail->exportAs(QStringLiteral("md"));
        rig.panels.answer(std::nullopt);
        QVERIFY(rig.desktop.revealed.isEmpty());
        QCOMPARE(QDir(rig.environment.root()).entryList(QStringList{"*.md"}, QDir::Files), QStringList{});

        // A target whose folder is a file cannot be written (whoever runs the
        // test): the log says so, nothing is revealed, no file is left.
        const QString locked = rig.environment.root() + QStringLiteral("/not-a-folder");
        QFile blocker(locked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        detail->exportAs(QStringLiteral("md"));
        rig.panels.answer(locked + QStringLiteral("/out.md"));
        QVERIFY(rig.desktop.revealed.isEmpty());
        QVERIFY(!QFile::exists(locked + QStringLiteral("/out.md")));
        const QStringList lines = DiagnosticsLog::shared().recentLines(5);
        QVERIFY2(lines.join('\n').contains(QStringLiteral("❌ 导出失败：") + locked), qPrintable(lines.join('\n')));
    }

    void deleteReturnsToTheList()
    {
        DetailRig rig;
        const SessionRecord record = threeConversations().first();
        rig.history.save(record);
        bool stopped = false;
        auto detail = rig.open(record);
        detail->setPlayback({nullptr, nullptr, [&stopped] { stopped = true; }});
        detail->show();
        detail->findChild<QAbstractButton *>(QStringLiteral("deleteButton"))->click();
        QVERIFY(rig.history.records().isEmpty());
        QCOMPARE(rig.backs, 1);
        detail.reset();
        QVERIFY(stopped);
    }

    void summaryCardFollowsTheProbe()
    {
        DetailRig rig;
        rig.probe.answer = LocalModelAvailability::notReady;
        auto detail = rig.open(threeConversations().first(), false, QStringLiteral("summary"));
        detail->show();
        SummaryTab *summary = detail->summaryTab();
        QVERIFY(summary);
        QTRY_VERIFY(summary->availability().has_value());
        QCOMPARE(*summary->availability(), LocalModelAvailability::notReady);
        auto *headline = summary->findChild<QLabel *>(QStringLiteral("statusHeadline"));
        QCOMPARE(headline->text(), QStringLiteral("本机暂时用不了整理"));
        QCOMPARE(summary->findChild<QLabel *>(QStringLiteral("statusIcon"))->property("symbol").toString(),
                 QStringLiteral("hourglass"));
        // The server comes up: only "重新检测" shows it, without leaving the tab.
        rig.probe.answer = LocalModelAvailability::available;
        QCOMPARE(rig.probe.calls, 1);
        summary->findChild<QAbstractButton *>(QStringLiteral("recheckButton"))->click();
        QTRY_COMPARE(*summary->availability(), LocalModelAvailability::available);
        QCOMPARE(headline->text(), QStringLiteral("本机支持本地大模型 · 整理功能开发中"));
        QVERIFY(!summary->findChild<QAbstractButton *>(QStringLiteral("startSummaryButton")));
        // The explanation wraps with 2 more pixels between its lines than a plain label would.
        auto *explanation = summary->findChild<RoleLabel *>(QStringLiteral("statusExplanation"));
        QLabel plain(explanation->text());
        plain.setFont(explanation->font());
        plain.setWordWrap(true);
        const int width = plain.fontMetrics().horizontalAdvance(explanation->text()) * 2 / 3;
        QVERIFY(explanation->text().contains(QStringLiteral("整理")));
        QVERIFY(explanation->heightForWidth(width) >= plain.heightForWidth(width) + 2);
        // Leaving and coming back asks again.
        detail->setTab(ConversationDetail::Tab::readback);
        detail->setTab(ConversationDetail::Tab::summary);
        QTRY_COMPARE(rig.probe.calls, 3);
    }
};

QTEST_MAIN(TestConversationDetail)
#include "tst_ConversationDetail.moc"
