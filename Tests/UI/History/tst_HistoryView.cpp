// The history sheet in the real main window: opened and closed through the
// controller's flag, search, the shown record's choice, export and delete.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Support/SmallFileSystem.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/History/HistoryView.h"
#include "UI/History/LineListView.h"
#include "UI/History/RecordDetail.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/SheetHost.h"
#include "UI/MainWindow.h"
#include "UI/Theme/Appearance.h"
#include "UI/Theme/Palette.h"
#include "UI/Widgets/EmptyState.h"
#include "UI/Widgets/FrameTicker.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace fakes;
using namespace historyFixtures;

namespace {

struct SheetRig : AppRig {
    explicit SheetRig(const QList<SessionRecord> &records = threeConversations())
    {
        for (const SessionRecord &record : records)
            controller().history()->save(record);
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app->mainWindow()));
    }
    HistoryView *open()
    {
        controller().setShowHistory(true);
        QCoreApplication::processEvents();
        return qobject_cast<HistoryView *>(app->mainWindow().sheet());
    }
    QString shownTitle(HistoryView *view)
    {
        return view->detail() && view->detail()->isVisibleTo(view) ? view->detail()->record().title : QString();
    }
    QUuid idOf(const QString &title)
    {
        for (const SessionRecord &record : controller().history()->records()) {
            if (record.title == title)
                return record.id;
        }
        return {};
    }
};

} // namespace

class TestHistoryView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FrameTicker::shared().setTimeSource([] { return 1000.3; });
    }

    void opensAndClosesWithTheFlag()
    {
        SheetRig a;
        HistoryView *view = a.open();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->size(), QSize(780, 540));
        view->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QCoreApplication::processEvents();
        QVERIFY(!a.controller().showHistory());
        // Each opening starts afresh; the flag going false closes it.
        view = a.open();
        QVERIFY(view->query().isEmpty());
        QVERIFY(!view->selection());
        QPointer<HistoryView> guard(view);
        a.controller().setShowHistory(false);
        QCoreApplication::processEvents();
        QVERIFY(!guard || !guard->isVisible());
    }

    void showsTheSelectionOrTheFirstMatch()
    {
        SheetRig a;
        HistoryView *view = a.open();
        // Nothing selected: the newest.
        QCOMPARE(a.shownTitle(view), QStringLiteral("Coffee chat"));
        QCOMPARE(view->list()->count(), 3);
        // Each row reads as its conversation's title, its summary line the description; the list
        // and every other Tab stop of the sheet read with a name.
        QCOMPARE(accessibleTree::unnamedControls(view->list()), QStringList{});
        QCOMPARE(accessibleTree::unnamedTabStops(view), QStringList{});
        QCOMPARE(accessibleTree::of(view->list())->text(QAccessible::Name), QStringLiteral("对话列表"));
        QAccessibleInterface *row = accessibleTree::find(accessibleTree::of(view->list()), QAccessible::ListItem,
                                                         QStringLiteral("Coffee chat"));
        QVERIFY(row);
        QVERIFY(row->text(QAccessible::Description).contains(QStringLiteral(" 句 · ")));
        view->select(a.idOf(QStringLiteral("Weekly Sync 周会")));
        QCOMPARE(a.shownTitle(view), QStringLiteral("Weekly Sync 周会"));
        // A search that hides the selection shows the first match; the selection
        // stays.
        view->setQuery(QStringLiteral("attention"));
        QCOMPARE(a.shownTitle(view), QStringLiteral("Lecture: attention"));
        QCOMPARE(view->selection(), std::optional<QUuid>(a.idOf(QStringLiteral("Weekly Sync 周会"))));
        // No match: the empty view, although conversations exist.
        view->setQuery(QStringLiteral("zebra"));
        QVERIFY(view->findChild<EmptyState *>(QStringLiteral("emptyArchive"))->isVisible());
        view->setQuery(QString());
        QCOMPARE(a.shownTitle(view), QStringLiteral("Weekly Sync 周会"));

        // Deleting the shown one falls back to the first remaining.
        view->detail()->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
        QCoreApplication::processEvents();
        QCOMPARE(a.shownTitle(view), QStringLiteral("Coffee chat"));
        QCOMPARE(a.controller().history()->records().size(), 2);
    }

    void emptyStoreAndLines()
    {
        SheetRig a(QList<SessionRecord>{});
        HistoryView *view = a.open();
        auto *empty = view->findChild<EmptyState *>(QStringLiteral("emptyArchive"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->title(), QStringLiteral("还没有存档"));
        QCOMPARE(empty->message(), QStringLiteral("每次「结束」会话后自动存到这里"));
        // A conversation saved meanwhile appears.
        SessionRecord record = threeConversations().first();
        Segment zh = line(QStringLiteral("我们下周再说。"), std::nullopt);
        zh.language = QStringLiteral("zh");
        record.segments.append(zh);
        a.controller().history()->save(record);
        QCOMPARE(a.shownTitle(view), QStringLiteral("Weekly Sync 周会"));
        LineListView *lines = view->detail()->lines();
        QStringList shown;
        for (int row = 0; row < lines->rowCount(); ++row)
            shown << LineListView::copyText(*lines->segmentAt(row));
        QCOMPARE(shown, (QStringList{"Let's review the Budget.\n我们来看一下预算。", "Any blockers?\n有什么阻碍吗？",
                                     "我们下周再说。"}));
        // The history sheet's lines carry no tags or buttons.
        QVERIFY(lines->targetRect(0, {LineRowPainter::Target::replay}).isEmpty());
    }

    // The divider under the conversation's header is a hairline in the dark too, not a bright
    // rule across the sheet.
    void dividerIsAHairlineInTheDark()
    {
        Appearance::apply(true);
        SheetRig a;
        HistoryView *view = a.open();
        RecordDetail *detail = view->detail();
        const QImage image = detail->grab().toImage();
        const int below = detail->lines()->mapTo(detail, QPoint(0, 0)).y();
        int brightest = 0;
        for (int y = std::max(0, below - 4); y < below; ++y)
            brightest = std::max(brightest, image.pixelColor(image.width() / 2, y).lightness());
        QVERIFY(brightest > Palette::color(Palette::Role::canvas, true).lightness());
        QCOMPARE(brightest, Palette::color(Palette::Role::hairline, true).lightness());
        Appearance::apply(false);
    }

    void exportsThroughTheSavePanel()
    {
        SheetRig a;
        HistoryView *view = a.open();
        FakeSavePanels panels;
        view->setSaveDialogFactory(panels.factory());
        view->detail()->exportMenu()->actions().at(2)->trigger();
        QCOMPARE(panels.state->proposed, QStringList{"Coffee chat.srt"});
        const QString path = a.rig.environment.root() + QStringLiteral("/coffee.srt");
        panels.answer(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), HistoryStore::srt(view->detail()->record(), true));
        QCOMPARE(a.desktop.revealed, QStringList{path});
        // The file's name is the conversation's title, its first line: the log holds neither.
        const QString log = DiagnosticsLog::shared().recentLines(DiagnosticsLog::capacity).join(u'\n');
        QVERIFY2(!log.contains(QStringLiteral("coffee.srt")) && !log.contains(QStringLiteral("Coffee chat")),
                 qPrintable(log));
        QVERIFY(!a.controller().diagnosticsReport().contains(QStringLiteral("coffee.srt")));

        // Without a file manager the user is told where the file is, over the sheet.
        a.desktop.revealFails = true;
        view->detail()->exportMenu()->actions().at(2)->trigger();
        panels.answer(path);
        auto *notice = a.app->mainWindow().findChild<QDialog *>(QStringLiteral("desktopNotice"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->findChild<QLineEdit *>()->text(), QDir::toNativeSeparators(path));
        notice->close();
    }

    // The history sheet's export onto a full disk: the old file stays whole and a notice over
    // the sheet says why; nothing is shown in the file manager.
    void exportToAFullDiskIsSaidOverTheSheet()
    {
        SmallFileSystem disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        SheetRig a;
        HistoryView *view = a.open();
        FakeSavePanels panels;
        view->setSaveDialogFactory(panels.factory());
        const QByteArray old = disk.fullAround(QStringLiteral("coffee.srt"));
        QVERIFY(!old.isEmpty());
        view->detail()->exportMenu()->actions().at(2)->trigger();
        panels.answer(disk.filePath(QStringLiteral("coffee.srt")));
        QCOMPARE(disk.read(QStringLiteral("coffee.srt")), old);
        QVERIFY(a.desktop.revealed.isEmpty());
        auto *notice = a.app->mainWindow().findChild<QDialog *>(QStringLiteral("desktopNotice"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->windowTitle(), QStringLiteral("文件没有保存"));
        QCOMPARE(notice->findChild<QLabel *>()->text(), QStringLiteral("导出失败：磁盘已满。原有的同名文件没有改动。"));
        notice->close();
    }
};

QTEST_MAIN(TestHistoryView)
#include "tst_HistoryView.moc"
