// The conversation detail offscreen: start tabs, line tags and copy texts,
// export through a fake save panel (also onto a full disk), deletion, the playback and review slots,
// and the summary tab's card.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Model/VocabStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/SmallFileSystem.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/AccessibleTree.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/DetailAttachments.h"
#include "UI/History/LineListView.h"
#include "UI/History/PlaybackBar.h"
#include "UI/History/RevealedLines.h"
#include "UI/History/SummaryTab.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/RoleLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <algorithm>

using namespace historyFixtures;

namespace {

SessionRecord taggedConversation(bool withAudio)
{
    SessionRecord record = threeConversations().first();
    Segment zh = line(QStringLiteral("我们下周再说。"), std::nullopt, 5.0);
    zh.origin = AudioChannel::system;
    zh.speaker = QStringLiteral("说话人 2");
    zh.language = QStringLiteral("zh");
    QList<Segment> lines = record.segments.toList();
    lines.append(zh);
    lines[0].origin = AudioChannel::mic;
    record.segments = lines;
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

// Clicks a target of a row of the list.
void clickTarget(LineListView &list, int row, LineRowPainter::Hit target)
{
    const QRect rect = list.targetRect(row, target);
    QVERIFY2(!rect.isEmpty(), "the row has no such target");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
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
        TextFieldKeyGuard::install(); // as the main window does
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
        LineListView *lines = detail->lines(ConversationDetail::Tab::readback);
        QCOMPARE(lines->rowCount(), 3);
        // Every line has a replay button, also one without a channel.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!lines->targetRect(row, {LineRowPainter::Target::replay}).isEmpty());
        clickTarget(*lines, 1, {LineRowPainter::Target::replay});
        clickTarget(*lines, 2, {LineRowPainter::Target::replay});
        QCOMPARE(seeks, (QList<QVariant>{"3 -", "5 电脑"}));
        const QRect replay = lines->targetRect(0, {LineRowPainter::Target::replay});
        QHelpEvent help(QEvent::ToolTip, replay.center(), lines->viewport()->mapToGlobal(replay.center()));
        QCoreApplication::sendEvent(lines->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("从这句开始重听原声"));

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

    void playbackBarSlot()
    {
        DetailRig rig;
        auto detail = rig.open(taggedConversation(true));
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("playbackBar"));
        detail->setPlaybackBar(bar);
        detail->show();
        QVERIFY(bar->isVisible());
        detail->setTab(ConversationDetail::Tab::review);
        QVERIFY(bar->isVisible());
        // The review tab has the hint first, then every line.
        QCOMPARE(detail->lines(ConversationDetail::Tab::review)->rowCount(), 4);
        QVERIFY(!detail->lines(ConversationDetail::Tab::review)->segmentAt(0));
        // The summary tab shows neither bar nor lines.
        detail->setTab(ConversationDetail::Tab::summary);
        QVERIFY(!bar->isVisible());

        // Without recordings: no bar, no replay buttons.
        auto plain = rig.open(taggedConversation(false));
        auto *unused = new QWidget;
        plain->setPlaybackBar(unused);
        plain->show();
        QVERIFY(!unused->isVisible());
        QVERIFY(
            plain->lines(ConversationDetail::Tab::readback)->targetRect(0, {LineRowPainter::Target::replay}).isEmpty());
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
        QCOMPARE(accessibleTree::unnamedControls(bar), QStringList{}); // the slider too
        detail->setTab(ConversationDetail::Tab::review);
        LineListView *review = detail->lines(ConversationDetail::Tab::review);
        QVERIFY(review->isVisible());
        // Spoken Chinese keeps its text: no words to collect.
        QVERIFY(review->targetRect(3, {LineRowPainter::Target::word, 0}).isEmpty());
        // Collecting a word of the row puts it in the book.
        clickTarget(*review, 1, {LineRowPainter::Target::word, 0});
        QCOMPARE(vocab.items().size(), 1);
    }

    // A word wider than the row (a long link) breaks over lines of its own, left of the read-aloud
    // symbol, and stays one word to collect.
    void aLongWordBreaksBeforeTheReadAloudSymbol()
    {
        DetailRig rig;
        VocabStore vocab;
        SessionRecord record = taggedConversation(false);
        QList<Segment> lines = record.segments.toList();
        lines[0].english =
            QStringLiteral("See https://example.org/") + QStringLiteral("supercalifragilistic").repeated(8);
        record.segments = lines;
        auto detail = rig.open(record, true, QStringLiteral("readback"), &vocab);
        detail->show();
        LineListView *review = detail->lines(ConversationDetail::Tab::review);
        QVERIFY(QTest::qWaitForWindowExposed(detail.get()));
        const QRect see = review->targetRect(1, {LineRowPainter::Target::word, 0});
        const QRect link = review->targetRect(1, {LineRowPainter::Target::word, 1});
        const QRect speak = review->targetRect(1, {LineRowPainter::Target::pronounce});
        QVERIFY(!see.isEmpty() && !link.isEmpty() && !speak.isEmpty());
        QVERIFY(link.right() < speak.left());
        QVERIFY(link.top() > see.bottom());
        QVERIFY(link.height() > 2 * see.height());
        // The row makes room for it: the next row starts below it.
        QVERIFY(review->targetRect(2, {LineRowPainter::Target::word, 0}).top() > link.bottom());
        clickTarget(*review, 1, {LineRowPainter::Target::word, 1});
        QCOMPARE(vocab.items().size(), 1);
    }

    // A long conversation opens with what fits on the screen: no widget per line, and only the
    // rows that came into view measured, on both tabs, however far it is scrolled.
    void longConversationCostsWhatIsOnScreen()
    {
        DetailRig rig;
        VocabStore vocab;
        SessionRecord record = taggedConversation(true);
        record.segments = SegmentList();
        for (int i = 0; i < 20000; ++i)
            record.segments.append(
                line(QStringLiteral("Line %1 of a long talk").arg(i), QStringLiteral("第 %1 句").arg(i), i));
        auto detail = rig.open(record, false, QStringLiteral("readback"), &vocab);
        DetailAttachments::attach(*detail);
        const qsizetype widgets = detail->findChildren<QWidget *>().size();
        detail->show();
        QCoreApplication::processEvents();
        for (ConversationDetail::Tab tab : {ConversationDetail::Tab::readback, ConversationDetail::Tab::review}) {
            detail->setTab(tab);
            LineListView *lines = detail->lines(tab);
            QCoreApplication::processEvents();
            QVERIFY2(lines->measuredRows() < 60, qPrintable(QString::number(lines->measuredRows())));
            // The last line, scrolled to, is drawn where it belongs.
            const QRect last = lines->rowRect(lines->rowCount() - 1);
            QVERIFY(lines->viewport()->rect().contains(last.topLeft()));
            QCOMPARE(lines->segmentAt(lines->rowCount() - 1)->english, QStringLiteral("Line 19999 of a long talk"));
            QVERIFY2(lines->measuredRows() < 120, qPrintable(QString::number(lines->measuredRows())));
        }
        QVERIFY2(detail->findChildren<QWidget *>().size() < widgets + 40,
                 qPrintable(QString::number(detail->findChildren<QWidget *>().size())));
    }

    // Lines taller than the view: both tabs open at their top, the margin above the first row
    // (the tags of the first line, the review tab's hint) in view under the playback bar.
    void tabsOpenAtTheTop()
    {
        DetailRig rig;
        VocabStore vocab;
        SessionRecord record = taggedConversation(true);
        SegmentList lines;
        for (int i = 0; i < 40; ++i)
            lines.append(line(QStringLiteral("Line %1 of the talk").arg(i), QStringLiteral("第 %1 句").arg(i), i));
        record.segments = lines;
        auto detail = rig.open(record, false, QStringLiteral("readback"), &vocab);
        DetailAttachments::attach(*detail);
        detail->show();
        QCoreApplication::processEvents();
        for (ConversationDetail::Tab tab : {ConversationDetail::Tab::readback, ConversationDetail::Tab::review}) {
            detail->setTab(tab);
            QCoreApplication::processEvents();
            LineListView *list = detail->lines(tab);
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
            QCOMPARE(list->verticalScrollBar()->value(), 0);
            QCOMPARE(list->rowRect(0).top(), list->rowPainter().frame().ends);
            // Scrolled down and back to the first row: the top again.
            list->scrollToRow(20);
            list->scrollToRow(0);
            QCOMPARE(list->verticalScrollBar()->value(), 0);
        }
    }

    // A title of about forty characters at the window's least and default widths: the title ends
    // in "…", the summary line wraps whole between its parts, and the header's controls keep their
    // spacing inside it.
    void longTitleKeepsTheHeaderInShape()
    {
        DetailRig rig;
        SessionRecord record = threeConversations().first();
        record.title = QStringLiteral("今天我们来看注意力机制，以及它为什么这么快就改变了这个领域和后来的一切研究");
        auto detail = rig.open(record);
        detail->show();
        for (int width : {500, 520}) {
            detail->resize(width, 560);
            QCoreApplication::processEvents();
            // Left to right, 10 apart, the last inside the detail's padding.
            QList<QRect> row;
            for (const char *name : {"detailSummary", "tabPicker", "copyButton", "exportButton", "deleteButton"})
                row << detail->findChild<QWidget *>(QLatin1String(name))->geometry();
            for (qsizetype i = 1; i < row.size(); ++i)
                QVERIFY2(
                    row[i].left() - row[i - 1].right() - 1 >= 10,
                    qPrintable(
                        QStringLiteral("%1 at %2: %3").arg(i).arg(width).arg(row[i].left() - row[i - 1].right() - 1)));
            QVERIFY2(row.last().right() < width - 13, qPrintable(QString::number(row.last().right())));
            const auto *title = detail->findChild<ElidedLabel *>(QStringLiteral("detailTitle"));
            const auto *summary = detail->findChild<ElidedLabel *>(QStringLiteral("detailSummary"));
            QVERIFY(title && summary);
            const QString shownTitle = title->shownText();
            QVERIFY2(shownTitle.endsWith(QChar(0x2026)) && title->text().startsWith(shownTitle.chopped(1)),
                     qPrintable(shownTitle));
            QVERIFY(title->fontMetrics().horizontalAdvance(shownTitle) <= title->width());
            const QStringList lines = summary->shownText().split(QLatin1Char('\n'));
            QVERIFY2(lines.size() > 1, qPrintable(summary->shownText()));
            QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(summary->text()).remove(QLatin1Char(' ')));
            for (const QString &line : lines)
                QVERIFY(summary->fontMetrics().horizontalAdvance(line) <= summary->width());
            // Parted between its parts, none cut in two ("听电" and "脑").
            for (const QString &line : lines.first(lines.size() - 1))
                QVERIFY2(line.endsWith(QStringLiteral(" ·")), qPrintable(summary->shownText()));
            QVERIFY(summary->height() >= int(lines.size()) * summary->fontMetrics().height());
        }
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
        const QString target = locked + QStringLiteral("/out.md");
        rig.panels.answer(target);
        QVERIFY(rig.desktop.revealed.isEmpty());
        QVERIFY(!QFile::exists(target));
        using Said = QList<std::pair<QString, QString>>;
        QCOMPARE(rig.desktop.unsaved, (Said{{QStringLiteral("导出失败：文件夹不存在。"), target}}));
        // The line says why, but not the file's name: a conversation's title names its files.
        const QString lines = DiagnosticsLog::shared().recentLines(5).join('\n');
        QVERIFY2(lines.contains(QStringLiteral("❌ 导出失败（文件夹不存在）")), qPrintable(lines));
        QVERIFY2(!lines.contains(QStringLiteral("out.md")) && !lines.contains(locked), qPrintable(lines));
    }

    // A real full disk: the old file of that name stays whole, the failure is said on screen with
    // its reason, nothing is shown in the file manager; with room again the export goes through.
    void exportToAFullDisk_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("lines");
        QTest::newRow("Markdown, 60 lines") << "md" << 60;
        QTest::newRow("text, 60 lines") << "txt" << 60;
        QTest::newRow("subtitles, 60 lines") << "srt" << 60;
        QTest::newRow("Markdown, about 60 KB") << "md" << 700;
    }
    void exportToAFullDisk()
    {
        QFETCH(QString, extension);
        QFETCH(int, lines);
        // Room for the larger export once the disk is cleared.
        SmallFileSystem disk(256);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        DetailRig rig;
        QList<Segment> segments;
        for (int i = 0; i < lines; ++i)
            segments << line(QStringLiteral("Line %1 of the weekly sync, said out loud.").arg(i),
                             QStringLiteral("周会的第 %1 句，大声说出来。").arg(i), i * 3.0);
        const SessionRecord record = conversation(QStringLiteral("Weekly Sync 周会"), 0, segments);
        const QString name = ConversationExport::fileName(record.title, extension);
        const QString path = disk.filePath(name);
        const QByteArray old = disk.fullAround(name);
        QVERIFY(!old.isEmpty());

        auto detail = rig.open(record);
        detail->exportAs(extension);
        rig.panels.answer(path);
        QCOMPARE(disk.read(name), old);
        QVERIFY(rig.desktop.revealed.isEmpty());
        using Said = QList<std::pair<QString, QString>>;
        QCOMPARE(rig.desktop.unsaved, (Said{{QStringLiteral("导出失败：磁盘已满。原有的同名文件没有改动。"), path}}));
        const QString logged = DiagnosticsLog::shared().recentLines(1).join('\n');
        QVERIFY2(logged.endsWith(QStringLiteral("❌ 导出失败（磁盘已满）")), qPrintable(logged));
        QVERIFY2(!logged.contains(QStringLiteral("周会")), qPrintable(logged));

        disk.clear();
        detail->exportAs(extension);
        rig.panels.answer(path);
        QCOMPARE(readFile(path), ConversationExport::text(record, extension));
        QCOMPARE(rig.desktop.revealed, QStringList{path});
        QCOMPARE(rig.desktop.unsaved.size(), 1);
    }

    // Every control of the header by the keyboard: Tab walks 历史, the chosen tab, copy, export,
    // delete and the lines; the tabs read as three radio buttons and the arrows change the tab;
    // Escape goes back; the summary's 重新检测 is reached and works.
    void headerByKeyboard()
    {
        DetailRig rig;
        const SessionRecord record = threeConversations().first();
        rig.history.save(record);
        auto detail = rig.open(record);
        detail->show();
        detail->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(detail.get()));
        const auto key = [&detail](int key) {
            QTest::keyClick(detail->windowHandle(), Qt::Key(key));
            QTest::qWait(120);
        };
        const auto focused = [] {
            QWidget *focus = QApplication::focusWidget();
            return focus ? focus->objectName() : QString();
        };
        detail->focusFirst();
        QStringList chain{focused()};
        for (int i = 0; i < 6; ++i) {
            key(Qt::Key_Tab);
            chain << focused();
        }
        QCOMPARE(chain, (QStringList{"backButton", "tab-回看", "copyButton", "exportButton", "deleteButton",
                                     "readbackLines", "backButton"}));
        QCOMPARE(accessibleTree::unnamedControls(detail.get()), QStringList{});
        QCOMPARE(
            accessibleTree::of(detail->findChild<QWidget *>(QStringLiteral("readbackLines")))->text(QAccessible::Name),
            QStringLiteral("对话内容"));

        QStringList tabs;
        for (const char *name : {"tab-回看", "tab-复习", "tab-整理"}) {
            QAccessibleInterface *tab = accessibleTree::of(detail->findChild<QWidget *>(QString::fromUtf8(name)));
            QCOMPARE(tab->role(), QAccessible::RadioButton);
            tabs << tab->text(QAccessible::Name) + (tab->state().checked ? QStringLiteral("*") : QString());
        }
        QCOMPARE(tabs, (QStringList{"回看*", "复习", "整理"}));
        key(Qt::Key_Tab);
        key(Qt::Key_Right);
        QCOMPARE(detail->tab(), ConversationDetail::Tab::review);
        QCOMPARE(focused(), QStringLiteral("tab-复习"));
        QVERIFY(accessibleTree::of(detail->findChild<QWidget *>(QStringLiteral("tab-复习")))->state().checked);

        // Copy by Space, the summary's 重新检测 by Return.
        QGuiApplication::clipboard()->clear();
        detail->findChild<QWidget *>(QStringLiteral("copyButton"))->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), HistoryStore::clipboardText(record));
        key(Qt::Key_Backtab);
        key(Qt::Key_Right);
        QCOMPARE(detail->tab(), ConversationDetail::Tab::summary);
        QTRY_COMPARE(rig.probe.calls, 1);
        for (int i = 0; i < 8 && focused() != QLatin1String("recheckButton"); ++i)
            key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("recheckButton"));
        key(Qt::Key_Return);
        QTRY_COMPARE(rig.probe.calls, 2);

        // Escape goes back wherever the keyboard is; 删除这段对话 by Return.
        key(Qt::Key_Escape);
        QCOMPARE(rig.backs, 1);
        detail->findChild<QWidget *>(QStringLiteral("deleteButton"))->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QVERIFY(rig.history.records().isEmpty());
        QCOMPARE(rig.backs, 2);
    }

    // With recordings, Tab follows the screen: the header, the playback bar above the lines
    // (plugged in after the lines were made), then the lines; Backtab walks it back.
    void tabFollowsTheScreenWithThePlaybackBar()
    {
        DetailRig rig;
        const SessionRecord record = taggedConversation(true);
        rig.history.save(record);
        auto detail = rig.open(record);
        DetailAttachments::attach(*detail);
        detail->show();
        detail->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(detail.get()));
        const auto focused = [] {
            QWidget *focus = QApplication::focusWidget();
            QAccessibleInterface *read = focus ? accessibleTree::of(focus) : nullptr;
            // What a screen reader is told has the keyboard.
            return read && read->state().focused ? focus->objectName() : QStringLiteral("?");
        };
        const auto walk = [&detail, &focused](int key) {
            QStringList chain{focused()};
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(detail->windowHandle(), Qt::Key(key));
                QTest::qWait(60);
                chain << focused();
            }
            return chain;
        };
        detail->focusFirst();
        const QStringList forward{"backButton", "tab-回看", "copyButton",    "exportButton", "deleteButton",
                                  "playButton", "position", "readbackLines", "backButton"};
        QCOMPARE(walk(Qt::Key_Tab), forward);
        QStringList backward = forward;
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(walk(Qt::Key_Backtab), backward);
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
