// The conversation list in the real main window over the controller's fakes,
// offscreen: rows follow the store, search, select mode and copy, the context
// menu, the empty state and the automation requests.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/ConversationRow.h"
#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"
#include "UI/History/HomeView.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/FrameTicker.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace fakes;
using namespace historyFixtures;

namespace {

struct HomeRig : AppRig {
    explicit HomeRig(const QList<SessionRecord> &records = threeConversations())
    {
        for (const SessionRecord &record : records)
            history().save(record);
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app->mainWindow()));
    }
    HistoryStore &history() { return *controller().history(); }
    HomeView &home() { return *qobject_cast<HomeView *>(app->mainWindow().content().homeView()); }
    template <typename T = QWidget>
    T *child(const char *name)
    {
        return home().findChild<T *>(QLatin1String(name));
    }

    HomeCardList &list() { return *home().cardList(); }
    // The titles listed, built or not.
    QStringList shownTitles()
    {
        QStringList titles;
        for (int row = 0; row < list().rowCount(); ++row)
            titles << list().recordAt(row).title;
        return titles;
    }
    // The card of a row, scrolled into view.
    HomeListRow *card(int row) { return list().showRow(row); }
    const SessionRecord &byTitle(const QString &title)
    {
        for (const SessionRecord &record : history().records()) {
            if (record.title == title)
                return record;
        }
        qFatal("no such conversation");
    }
    void trigger(const SessionRecord &record, const QString &action)
    {
        std::unique_ptr<QMenu> menu(home().contextMenu(record));
        for (QAction *item : menu->actions()) {
            if (item->text() == action) {
                item->trigger();
                return;
            }
        }
        QFAIL(qPrintable(action));
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Through the window system, as a person's key press comes; a button's click ends after
    // its short pressed look.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MainWindow &window = app->mainWindow();
        if (QApplication::activeWindow() != &window) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
        QTest::qWait(120);
        settle();
    }
    HomeListRow *focusedRow() { return qobject_cast<HomeListRow *>(QApplication::focusWidget()); }
    QString focusedTitle()
    {
        HomeListRow *row = focusedRow();
        return row ? row->record().title : QString();
    }
    QMenu *openMenu() { return home().findChild<QMenu *>(QStringLiteral("rowMenu")); }
};

} // namespace

class TestHomeView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FrameTicker::shared().setTimeSource([] { return 1000.3; });
    }
    void init() { QGuiApplication::clipboard()->clear(); }

    void listsNewestFirstAndFollowsTheStore()
    {
        HomeRig a(QList<SessionRecord>{});
        // Empty: the empty state, no header; its sample card as wide as the live list's.
        QVERIFY(a.child("emptyState")->isVisible());
        QVERIFY(!a.child("searchField")->isVisible());
        QCOMPARE(a.child("sampleCard")->width(), 300);
        // Records that arrive after the list was built (loading off the main
        // thread) show up.
        for (const SessionRecord &record : threeConversations())
            a.history().save(record);
        QVERIFY(!a.child("emptyState")->isVisible());
        QVERIFY(a.child("searchField")->isVisible());
        QCOMPARE(a.shownTitles(), (QStringList{"Coffee chat", "Lecture: attention", "Weekly Sync 周会"}));
        QVERIFY(a.card(0)->card()->meta().endsWith(QStringLiteral(" · 10 分钟 · 1 句 · 同时听")));
        // An update replaces the card in place.
        SessionRecord renamed = a.byTitle(QStringLiteral("Coffee chat"));
        renamed.title = QStringLiteral("Coffee with Ana");
        a.history().update(renamed);
        QCOMPARE(a.shownTitles().first(), QStringLiteral("Coffee with Ana"));
    }

    void searchFiltersAsTyped()
    {
        HomeRig a;
        auto *field = a.child<QLineEdit>("searchField");
        QTest::keyClicks(field, QStringLiteral("BUDGET"));
        QCOMPARE(a.home().query(), QStringLiteral("BUDGET"));
        // A screen reader names the field and, now that there is text, its clear button.
        QCOMPARE(accessibleTree::of(field)->text(QAccessible::Name), QStringLiteral("搜索"));
        QAccessibleInterface *clear =
            accessibleTree::find(accessibleTree::of(field), QAccessible::Button, QStringLiteral("清除搜索"));
        QVERIFY(clear);
        QCOMPARE(accessibleTree::unnamedControls(field), QStringList{});
        clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(a.home().query(), QString());
        QTest::keyClicks(field, QStringLiteral("BUDGET"));
        QCOMPARE(a.shownTitles(), QStringList{"Weekly Sync 周会"});
        a.home().setQuery(QStringLiteral("注意力"));
        QCOMPARE(a.shownTitles(), QStringList{"Lecture: attention"});
        // Nothing matches: the header stays over an empty list.
        a.home().setQuery(QStringLiteral("zebra"));
        QVERIFY(a.shownTitles().isEmpty());
        QVERIFY(a.child("searchField")->isVisible());
        QVERIFY(!a.child("emptyState")->isVisible());
    }

    void selectModeCopiesCheckedOldestFirst()
    {
        HomeRig a;
        auto *select = a.child<CapsuleButton>("selectButton");
        auto *selectAll = a.child<CapsuleButton>("selectAllButton");
        auto *copy = a.child<QPushButton>("copyButton");
        select->click();
        QVERIFY(a.home().selectMode());
        QVERIFY(!a.child("searchField")->isVisible());
        QVERIFY(!copy->isEnabled());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));
        // Taps toggle checks, not open.
        a.home().tap(a.byTitle(QStringLiteral("Weekly Sync 周会")).id);
        a.home().tap(a.byTitle(QStringLiteral("Coffee chat")).id);
        a.home().tap(a.byTitle(QStringLiteral("Lecture: attention")).id);
        a.home().tap(a.byTitle(QStringLiteral("Lecture: attention")).id);
        QVERIFY(!a.home().detail());
        QCOMPARE(copy->text(), QStringLiteral("复制 2 段"));
        QCOMPARE(a.card(0)->checkMark(), std::optional<bool>(true));
        QCOMPARE(a.card(1)->checkMark(), std::optional<bool>(false));

        copy->click();
        const QString expected = HistoryStore::clipboardText(QList<SessionRecord>{
            a.byTitle(QStringLiteral("Weekly Sync 周会")), a.byTitle(QStringLiteral("Coffee chat"))});
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(a.controller().statusMessage(), QStringLiteral("已复制 2 段对话"));
        QVERIFY(DiagnosticsLog::shared().recentLines(5).join('\n').contains(
            QStringLiteral("复制 2 段对话到剪贴板 (%1 字符)").arg(expected.size())));
        QVERIFY(!a.home().selectMode());
        QVERIFY(a.home().checkedIDs().isEmpty());
        QVERIFY(a.card(0)->checkMark() == std::nullopt);

        // Select all, then with everything checked it reads "全不选" and clears.
        select->click();
        selectAll->click();
        QCOMPARE(a.home().checkedIDs().size(), 3);
        QCOMPARE(selectAll->text(), QStringLiteral("全不选"));
        QCOMPARE(QAccessible::queryAccessibleInterface(selectAll)->text(QAccessible::Name), QStringLiteral("全不选"));
        selectAll->click();
        QCOMPARE(QAccessible::queryAccessibleInterface(selectAll)->text(QAccessible::Name), QStringLiteral("全选"));
        QVERIFY(a.home().checkedIDs().isEmpty());
        a.child<CapsuleButton>("doneButton")->click();
        QVERIFY(!a.home().selectMode());
    }

    void hiddenCheckedConversationsAreCopiedToo()
    {
        HomeRig a;
        a.trigger(a.byTitle(QStringLiteral("Coffee chat")), QStringLiteral("选择多段…"));
        a.home().setQuery(QStringLiteral("budget"));
        a.home().tap(a.byTitle(QStringLiteral("Weekly Sync 周会")).id);
        QCOMPARE(a.child<QPushButton>("copyButton")->text(), QStringLiteral("复制 2 段"));
        a.home().copyChecked();
        QCOMPARE(a.controller().statusMessage(), QStringLiteral("已复制 2 段对话"));
    }

    void contextMenu()
    {
        HomeRig a;
        std::unique_ptr<QMenu> menu(a.home().contextMenu(a.byTitle(QStringLiteral("Coffee chat"))));
        QStringList items;
        for (QAction *action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("—") : action->text());
        QCOMPARE(items, (QStringList{"复制这段对话", "选择多段…", "—", "删除"}));

        // Copy one: status text, select mode untouched.
        a.trigger(a.byTitle(QStringLiteral("Coffee chat")), QStringLiteral("复制这段对话"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 HistoryStore::clipboardText(QList<SessionRecord>{a.byTitle(QStringLiteral("Coffee chat"))}));
        QCOMPARE(a.controller().statusMessage(), QStringLiteral("已复制 1 段对话"));
        QVERIFY(!a.home().selectMode());

        // "选择多段…" replaces whatever was checked.
        a.trigger(a.byTitle(QStringLiteral("Coffee chat")), QStringLiteral("选择多段…"));
        a.trigger(a.byTitle(QStringLiteral("Lecture: attention")), QStringLiteral("选择多段…"));
        QCOMPARE(a.home().checkedIDs(), QSet<QUuid>{a.byTitle(QStringLiteral("Lecture: attention")).id});
        a.home().tap(a.byTitle(QStringLiteral("Coffee chat")).id);

        // Deleting a checked conversation: the count stays, the copy skips it.
        a.trigger(a.byTitle(QStringLiteral("Lecture: attention")), QStringLiteral("删除"));
        QCOMPARE(a.shownTitles(), (QStringList{"Coffee chat", "Weekly Sync 周会"}));
        QCOMPARE(a.child<QPushButton>("copyButton")->text(), QStringLiteral("复制 2 段"));
        a.home().copyChecked();
        QCOMPARE(a.controller().statusMessage(), QStringLiteral("已复制 1 段对话"));
    }

    // The cards by the keyboard: the list is one Tab stop, the arrows move in it, Return opens
    // the card (not a new conversation), Escape comes back to it, Space ticks it in select mode,
    // Shift+F10 and the menu key give its menu; a screen reader reads each card's title, meta,
    // tick and actions.
    void cardsByKeyboard()
    {
        HomeRig a;
        for (int i = 0; i < 16 && !a.focusedRow(); ++i)
            a.key(Qt::Key_Tab);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Coffee chat"));
        a.key(Qt::Key_Tab);
        QVERIFY(!a.focusedRow()); // one Tab stop for the whole list
        a.key(Qt::Key_Backtab);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Coffee chat"));
        a.key(Qt::Key_Down);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Lecture: attention"));
        a.key(Qt::Key_End);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Weekly Sync 周会"));
        a.key(Qt::Key_Up);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Lecture: attention"));

        HomeListRow *lecture = a.focusedRow();
        QAccessibleInterface *card = accessibleTree::of(lecture);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("Lecture: attention"));
        QCOMPARE(card->text(QAccessible::Description), lecture->card()->meta());
        QVERIFY(card->state().focused && !card->state().checkable);
        QCOMPARE(card->childCount(), 0);
        QCOMPARE(card->parent()->role(), QAccessible::List);
        QCOMPARE(
            card->actionInterface()->actionNames().mid(0, 2),
            (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
        QCOMPARE(accessibleTree::unnamedControls(&a.app->mainWindow()), QStringList{});

        // Return opens the card; the keyboard goes on at 历史; Escape comes back to the card.
        a.key(Qt::Key_Return);
        QVERIFY(a.home().detail());
        QCOMPARE(a.home().detail()->record().title, QStringLiteral("Lecture: attention"));
        QCOMPARE(a.controller().state(), SessionState::idle);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("backButton"));
        a.key(Qt::Key_Escape);
        QVERIFY(!a.home().detail());
        QCOMPARE(a.focusedTitle(), QStringLiteral("Lecture: attention"));
        // Space opens too; 历史 by Space goes back.
        a.key(Qt::Key_Space);
        QVERIFY(a.home().detail());
        a.key(Qt::Key_Space);
        QVERIFY(!a.home().detail());
        QCOMPARE(a.focusedTitle(), QStringLiteral("Lecture: attention"));

        // Its menu by Shift+F10 and by the menu key, at the card; deleting by the keyboard hands
        // the keyboard to the card that takes its place.
        a.key(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(a.openMenu() && a.openMenu()->isVisible());
        QVERIFY(lecture->rect().contains(lecture->mapFromGlobal(a.openMenu()->pos())));
        QTest::keyClick(a.openMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!a.openMenu());
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), lecture->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(lecture, &menuKey);
        QTRY_VERIFY(a.openMenu() && a.openMenu()->isVisible());
        QMenu *menu = a.openMenu();
        const QList<QAction *> items = menu->actions();
        menu->setActiveAction(items.last());
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(a.shownTitles(), (QStringList{"Coffee chat", "Weekly Sync 周会"}));
        QTRY_COMPARE(a.focusedTitle(), QStringLiteral("Weekly Sync 周会"));

        // Select mode: 选择 by the keyboard, then Space ticks the card, read as checked.
        a.key(Qt::Key_Backtab);
        a.key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("selectButton"));
        a.key(Qt::Key_Space);
        QVERIFY(a.home().selectMode());
        for (int i = 0; i < 8 && !a.focusedRow(); ++i)
            a.key(Qt::Key_Tab);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Weekly Sync 周会"));
        card = accessibleTree::of(a.focusedRow());
        QVERIFY(card->state().checkable && !card->state().checked);
        QCOMPARE(card->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());
        a.key(Qt::Key_Space);
        QCOMPARE(a.home().checkedIDs(), QSet<QUuid>{a.byTitle(QStringLiteral("Weekly Sync 周会")).id});
        QVERIFY(card->state().checked);
        QVERIFY(!a.home().detail());
        a.key(Qt::Key_Return);
        QVERIFY(a.home().checkedIDs().isEmpty());
        QCOMPARE(a.controller().state(), SessionState::idle);

        // A screen reader opens a card through its action.
        a.card(0)->setFocus(Qt::TabFocusReason);
        a.child<CapsuleButton>("doneButton")->click();
        accessibleTree::of(a.card(0))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(a.home().detail());
        QCOMPARE(a.home().detail()->record().title, QStringLiteral("Coffee chat"));
    }

    // 2,000 conversations: only the cards near the view are built, whatever the keyboard, the
    // search or select mode do; the keyboard, the screen reader and the ticks work on them as on
    // a short list.
    void longListBuildsOnlyWhatShows()
    {
        constexpr int count = 2000;
        constexpr int fewCards = 40;
        QList<SessionRecord> records;
        for (int i = count - 1; i >= 0; --i)
            records << conversation(
                QStringLiteral("Talk %1").arg(i), -i,
                {line(QStringLiteral("Line of talk %1.").arg(i), QStringLiteral("第 %1 段。").arg(i))});
        HomeRig a(records);
        HomeCardList &list = a.list();
        QCOMPARE(list.rowCount(), count);
        QVERIFY(list.cards().size() < fewCards);
        // A screen reader reads the list and the cards built.
        QAccessibleInterface *reader = accessibleTree::of(&list);
        QCOMPARE(reader->role(), QAccessible::List);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("历史对话"));
        QCOMPARE(reader->childCount(), list.cards().size());
        QCOMPARE(reader->child(0)->text(QAccessible::Name), QStringLiteral("Talk 0"));
        QCOMPARE(reader->child(0)->parent()->object(), &list);
        QCOMPARE(reader->indexOfChild(reader->child(2)), 2);

        const auto inView = [&a] {
            HomeListRow *card = a.focusedRow();
            return card && !card->visibleRegion().isEmpty()
                   && card->visibleRegion().boundingRect().height() == card->height();
        };
        for (int i = 0; i < 16 && !a.focusedRow(); ++i)
            a.key(Qt::Key_Tab);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk 0"));
        a.key(Qt::Key_End);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk 1999"));
        QVERIFY(inView());
        QVERIFY(list.verticalScrollBar()->value() >= list.verticalScrollBar()->maximum() - 16);
        QVERIFY(list.cards().size() < fewCards);
        QCOMPARE(accessibleTree::of(&list)->childCount(), list.cards().size());
        QVERIFY(accessibleTree::of(a.focusedRow())->state().focused);
        a.key(Qt::Key_Up);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk 1998"));
        a.key(Qt::Key_Home);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk 0"));
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        // Page Down moves by a screen of cards, and the card stays in view.
        a.key(Qt::Key_PageDown);
        const auto [first, last] = list.rowsInView();
        const int page = list.rowOf(a.focusedRow()->record().id);
        QVERIFY2(page >= last - first - 1 && page <= last - first + 1, qPrintable(QString::number(page)));
        QVERIFY(inView());
        a.key(Qt::Key_PageDown);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk %1").arg(2 * page));
        QVERIFY(inView());
        a.key(Qt::Key_PageUp);
        QCOMPARE(a.focusedTitle(), QStringLiteral("Talk %1").arg(page));

        // Opened and left by the keyboard: the list is where it was, the keyboard on that card.
        a.key(Qt::Key_PageDown);
        a.key(Qt::Key_PageDown);
        const int scrolled = list.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const QString opened = a.focusedTitle();
        a.key(Qt::Key_Return);
        QCOMPARE(a.home().detail()->record().title, opened);
        a.key(Qt::Key_Escape);
        QVERIFY(!a.home().detail());
        QCOMPARE(a.focusedTitle(), opened);
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);

        // Deleting by the keyboard hands it to the card in its place, also at the end.
        const int deletedRow = list.rowOf(a.focusedRow()->record().id);
        const auto deleteFocused = [&a] {
            a.key(Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(a.openMenu() && a.openMenu()->isVisible());
            a.openMenu()->setActiveAction(a.openMenu()->actions().last());
            QTest::keyClick(a.openMenu(), Qt::Key_Return);
            HomeRig::settle();
        };
        deleteFocused();
        QCOMPARE(list.rowCount(), count - 1);
        QTRY_COMPARE(a.focusedTitle(), QStringLiteral("Talk %1").arg(deletedRow + 1));
        QVERIFY(inView());
        a.key(Qt::Key_End);
        deleteFocused();
        QTRY_COMPARE(a.focusedTitle(), QStringLiteral("Talk 1998"));
        QVERIFY(inView());

        // Search as typed: narrowed to a few cards, then cleared (Ctrl+A, BackSpace) to all again.
        auto *field = a.child<QLineEdit>("searchField");
        field->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_T, Qt::Key_A, Qt::Key_L, Qt::Key_K, Qt::Key_Space, Qt::Key_1, Qt::Key_9})
            a.key(key);
        QCOMPARE(a.home().query(), QStringLiteral("talk 19"));
        QCOMPARE(list.rowCount(), 1 + 10 + 100 - 1); // Talk 1999 was deleted
        QCOMPARE(list.recordAt(0).title, QStringLiteral("Talk 19"));
        a.key(Qt::Key_A, Qt::ControlModifier);
        a.key(Qt::Key_Backspace);
        QCOMPARE(a.home().query(), QString());
        QCOMPARE(list.rowCount(), count - 2);
        QVERIFY(list.cards().size() < fewCards);

        // Select mode: the tick of a card far down holds when its card is built again.
        a.child<CapsuleButton>("selectButton")->click();
        for (int i = 0; i < 8 && !a.focusedRow(); ++i)
            a.key(Qt::Key_Tab);
        a.key(Qt::Key_End);
        const QString far = a.focusedTitle();
        a.key(Qt::Key_Space);
        QCOMPARE(a.home().checkedIDs(), QSet<QUuid>{a.byTitle(far).id});
        a.key(Qt::Key_Home);
        QVERIFY(list.cards().size() < fewCards);
        for (HomeListRow *card : list.cards())
            QCOMPARE(card->checkMark(), std::optional<bool>(card->record().title == far));
        a.key(Qt::Key_End);
        QCOMPARE(a.focusedTitle(), far);
        QAccessibleInterface *ticked = accessibleTree::of(a.focusedRow());
        QVERIFY(ticked->state().checkable && ticked->state().checked);
        QCOMPARE(ticked->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());
    }

    void copyingOnlyDeletedConversationsDoesNothing()
    {
        HomeRig a;
        const SessionRecord coffee = a.byTitle(QStringLiteral("Coffee chat"));
        a.trigger(coffee, QStringLiteral("选择多段…"));
        a.trigger(coffee, QStringLiteral("删除"));
        auto *copy = a.child<QPushButton>("copyButton");
        QVERIFY(copy->isEnabled());
        const QString status = a.controller().statusMessage();
        copy->click();
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QCOMPARE(a.controller().statusMessage(), status);
        QVERIFY(!a.home().selectMode());
    }

    void deletedStaysDeletedWhenItsAnalysisFinishes()
    {
        HomeRig a;
        SessionRecord analysed = a.byTitle(QStringLiteral("Coffee chat"));
        a.trigger(analysed, QStringLiteral("删除"));
        // The after-session analysis writes its result afterwards: the list does
        // not bring it back.
        QList<Segment> lines = analysed.segments.toList();
        lines.first().speaker = QStringLiteral("说话人 1");
        analysed.segments = lines;
        a.history().update(analysed);
        QCOMPARE(a.history().indexOf(analysed.id), -1);
        QCOMPARE(a.shownTitles(), (QStringList{"Lecture: attention", "Weekly Sync 周会"}));
    }

    void tapOpensAndBackResets()
    {
        HomeRig a;
        a.home().setQuery(QStringLiteral("a"));
        a.home().tap(a.byTitle(QStringLiteral("Lecture: attention")).id);
        QVERIFY(a.home().detail());
        QCOMPARE(a.home().detail()->record().title, QStringLiteral("Lecture: attention"));
        QCOMPARE(a.home().detail()->tab(), ConversationDetail::Tab::readback);
        QVERIFY(a.home().detail()->isVisible());
        a.home().detail()->findChild<QAbstractButton *>(QStringLiteral("backButton"))->click();
        QVERIFY(!a.home().detail());
        QVERIFY(!a.home().selected());
        // The list keeps its search.
        QCOMPARE(a.home().query(), QStringLiteral("a"));
        QVERIFY(a.child("conversationList")->isVisible());
    }

    void requestsOpenTheNewest()
    {
        HomeRig a;
        SessionController &c = a.controller();
        // An older one is open on its read-back tab; a review request replaces it
        // with the newest.
        a.home().tap(a.byTitle(QStringLiteral("Weekly Sync 周会")).id);
        c.setReviewRequest(c.reviewRequest() + 1);
        QVERIFY(!a.home().detail());
        HomeRig::settle();
        QVERIFY(a.home().detail());
        QCOMPARE(a.home().detail()->record().title, QStringLiteral("Coffee chat"));
        QCOMPARE(a.home().detail()->tab(), ConversationDetail::Tab::review);

        // Open requests: "summary", then an unknown name opens the read-back tab.
        c.setOpenRequest({QStringLiteral("summary"), c.openRequest().seq + 1});
        HomeRig::settle();
        QCOMPARE(a.home().detail()->tab(), ConversationDetail::Tab::summary);
        QCOMPARE(a.home().openTab(), QStringLiteral("summary"));
        c.setOpenRequest({QStringLiteral("whatever"), c.openRequest().seq + 1});
        HomeRig::settle();
        QCOMPARE(a.home().detail()->tab(), ConversationDetail::Tab::readback);
        // Two requests before the first opens: both use the second's tab.
        c.setOpenRequest({QStringLiteral("summary"), c.openRequest().seq + 1});
        c.setOpenRequest({QStringLiteral("review"), c.openRequest().seq + 1});
        HomeRig::settle();
        QCOMPARE(a.home().detail()->tab(), ConversationDetail::Tab::review);
    }

    void aConversationStartsTheListAfresh()
    {
        // Enough old talks that the list scrolls.
        QList<SessionRecord> records = threeConversations();
        for (int i = 0; i < 20; ++i)
            records << conversation(QStringLiteral("Old talk %1").arg(i), -100 - i,
                                    {line(QStringLiteral("We met before."), QStringLiteral("我们见过。"))});
        HomeRig a(records);
        SessionController &c = a.controller();
        // Searched, scrolled down, some checked, and one conversation open.
        a.home().setQuery(QStringLiteral("old talk"));
        HomeRig::settle();
        QScrollBar *scroll = a.child<QAbstractScrollArea>("listScroll")->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        a.trigger(a.byTitle(QStringLiteral("Old talk 3")), QStringLiteral("选择多段…"));
        c.setOpenRequest({QStringLiteral("review"), c.openRequest().seq + 1});
        HomeRig::settle();
        QVERIFY(a.home().detail() && a.home().selectMode());

        a.listen(AudioSource::microphone);
        a.finalLine(QStringLiteral("A brand new conversation"));
        auto stop = c.stop();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::idle);
        QTRY_COMPARE(a.history().records().size(), records.size() + 1);
        HomeRig::settle();

        // The plain list, the new conversation first and in sight.
        QVERIFY(!a.home().detail() && !a.home().selected());
        QVERIFY(a.child("conversationList")->isVisible());
        QCOMPARE(a.home().query(), QString());
        QCOMPARE(a.child<QLineEdit>("searchField")->text(), QString());
        QVERIFY(!a.home().selectMode() && a.home().checkedIDs().isEmpty());
        QVERIFY(!a.home().openInReview());
        QCOMPARE(a.home().openTab(), QStringLiteral("readback"));
        QCOMPARE(a.list().rowCount(), records.size() + 1);
        HomeListRow *first = a.list().cards().first();
        QCOMPARE(first->record().id, a.history().records().first().id);
        QVERIFY(first->record().segments.first().english.contains(QStringLiteral("brand new")));
        QVERIFY(first->isVisible() && !first->visibleRegion().isEmpty());
    }

    void requestsWithAnEmptyStoreAreDropped()
    {
        HomeRig a(QList<SessionRecord>{});
        a.controller().setReviewRequest(a.controller().reviewRequest() + 1);
        HomeRig::settle();
        a.history().save(threeConversations().first());
        HomeRig::settle();
        QVERIFY(!a.home().detail());
    }
};

QTEST_MAIN(TestHomeView)
#include "tst_HomeView.moc"
