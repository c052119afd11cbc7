// What a screen reader reads of a saved conversation's painted lines, through Qt's accessibility
// interfaces on the detail the application shows: rows in view only, each whole (English, then
// Chinese), their controls named and pressed through the action interface, and the focus.

#include "ReviewRig.h"
#include "UI/AccessibleTree.h"
#include "UI/History/RevealedLines.h"

#include <QAccessibleActionInterface>
#include <QtTest>

using namespace historyFixtures;

namespace {

// A conversation of `count` lines with recordings, numbered in their text.
LineListView &open(ReviewRig &rig, int count)
{
    QList<Segment> segments;
    for (int i = 0; i < count; ++i)
        segments << line(QStringLiteral("Line %1 about the budget, — 2026").arg(i),
                         QStringLiteral("第 %1 句，关于预算").arg(i), i * 3.0);
    return rig.open(segments, true);
}

QAccessibleInterface *of(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QStringList childNames(QAccessibleInterface *node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(QAccessible::Name);
    return names;
}

void press(QAccessibleInterface *node)
{
    QVERIFY(node);
    QAccessibleActionInterface *action = node->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestLineListAccessible : public QObject {
    Q_OBJECT

private slots:
    void readbackRowsInViewReadWholeAndReplay()
    {
        ReviewRig rig;
        open(rig, 400);
        LineListView &list = rig.lines(ConversationDetail::Tab::readback);
        QAccessibleInterface *tree = of(&list);
        QCOMPARE(tree->role(), QAccessible::List);
        // Only the rows that show are nodes, each whole: English, then Chinese.
        const int shown = tree->childCount();
        QVERIFY2(shown >= 3 && shown < 20, qPrintable(QString::number(shown)));
        for (int i = 0; i < shown; ++i) {
            QAccessibleInterface *row = tree->child(i);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(tree->indexOfChild(row), i);
            QCOMPARE(row->parent(), tree);
            const Segment segment = *list.segmentAt(i);
            QCOMPARE(row->text(QAccessible::Name), segment.english + QLatin1Char('\n') + *segment.chinese);
            QCOMPARE(childNames(row), QStringList{"从这句开始重听原声"});
            QCOMPARE(row->child(0)->role(), QAccessible::Button);
            QVERIFY(row->rect().intersects(list.viewport()->rect().translated(list.viewport()->mapToGlobal(QPoint()))));
        }
        press(tree->child(2)->child(0));
        QCOMPARE(rig.seeks, QList<double>{6.0});

        // Scrolled to the end, the first rows' nodes are gone and the last rows' are there.
        const QAccessible::Id first = QAccessible::uniqueId(tree->child(0));
        list.scrollToRow(399);
        QVERIFY(!QAccessible::accessibleInterface(first));
        QVERIFY(tree->childCount() < 20);
        QCOMPARE(tree->child(tree->childCount() - 1)->text(QAccessible::Name),
                 QStringLiteral("Line 399 about the budget, — 2026\n第 399 句，关于预算"));
        QVERIFY(list.measuredRows() < 40);
        QCOMPARE(tree->childAt(list.viewport()->mapToGlobal(list.rowBox(399).center()).x(),
                               list.viewport()->mapToGlobal(list.rowBox(399).center()).y()),
                 tree->child(tree->childCount() - 1));
    }

    void reviewRowsHoldEveryWordNamedAndPressable()
    {
        ReviewRig rig;
        open(rig, 6);
        LineListView &list = rig.lines(ConversationDetail::Tab::review);
        QAccessibleInterface *tree = of(&list);
        QVERIFY(tree->childCount() >= 4);
        QCOMPARE(tree->child(0)->text(QAccessible::Name), QString::fromUtf8(LineRowPainter::hintText));
        // Every word a button of its own; numbers and dashes are no words. The translation stays
        // out of the row's name until revealed.
        for (int i = 1; i < 4; ++i) {
            QAccessibleInterface *row = tree->child(i);
            QCOMPARE(row->text(QAccessible::Name), list.segmentAt(i)->english);
            QCOMPARE(childNames(row), (QStringList{"从这句开始重听原声", "Line", QString::number(i - 1), "about", "the",
                                                   "budget,", "朗读这句", "想一想意思，点击对答案"})
                                          .filter(QRegularExpression(QStringLiteral("\\D"))));
        }
        QAccessibleInterface *row = tree->child(1);
        QAccessibleInterface *budget = accessibleTree::find(row, QAccessible::Button, QStringLiteral("budget,"));
        QVERIFY(budget);
        QCOMPARE(budget->text(QAccessible::Description), QStringLiteral("收进生词本"));
        QVERIFY(budget->state().checkable && !budget->state().checked);
        press(budget);
        QCOMPARE(rig.vocab.items().size(), 1);
        QCOMPARE(rig.vocab.items().first().word, QStringLiteral("budget"));
        QVERIFY(budget->state().checked);
        QCOMPARE(budget->text(QAccessible::Description), QStringLiteral("移出生词本"));
        // Every row's "budget," shows collected.
        QVERIFY(accessibleTree::find(tree->child(2), QAccessible::Button, QStringLiteral("budget,"))->state().checked);

        press(accessibleTree::find(row, QAccessible::Button, QStringLiteral("朗读这句")));
        QCOMPARE(rig.spoken, QStringList{list.segmentAt(1)->english});

        press(accessibleTree::find(row, QAccessible::Button, QStringLiteral("想一想意思，点击对答案")));
        QCOMPARE(row->text(QAccessible::Name),
                 list.segmentAt(1)->english + QLatin1Char('\n') + *list.segmentAt(1)->chinese);
        QAccessibleInterface *translation = row->child(row->childCount() - 1);
        QCOMPARE(translation->role(), QAccessible::StaticText);
        QCOMPARE(translation->text(QAccessible::Name), *list.segmentAt(1)->chinese);
        QVERIFY(!accessibleTree::find(row, QAccessible::Button, QStringLiteral("想一想意思，点击对答案")));
        press(translation);
        QCOMPARE(rig.detail->revealedLines()->size(), 0);
        QCOMPARE(row->text(QAccessible::Name), list.segmentAt(1)->english);
    }

    // Tab from the window's first control reaches the lines on both tabs, where the focus is a
    // row; the arrows move it to the next row and into the row's controls, and the rows in view
    // follow the current one.
    void tabReachesTheLinesAndTheFocusFollows()
    {
        ReviewRig rig;
        open(rig, 200);
        rig.detail->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.detail.get()));
        const auto focus = [](LineListView &list) {
            QAccessibleInterface *node = of(&list)->focusChild();
            return node && node->state().focused ? node->text(QAccessible::Name) : QString();
        };
        for (const ConversationDetail::Tab tab : {ConversationDetail::Tab::review, ConversationDetail::Tab::readback}) {
            LineListView &list = rig.lines(tab);
            rig.detail->setFocus(Qt::OtherFocusReason);
            for (int i = 0; i < 12 && !list.hasFocus(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(list.hasFocus());
            QCOMPARE(of(&list)->focusChild()->role(), QAccessible::ListItem);
            QCOMPARE(focus(list), list.rowText(list.rowsInView().first));
        }
        LineListView &list = *rig.detail->lines(ConversationDetail::Tab::readback);
        QCOMPARE(focus(list), QStringLiteral("Line 0 about the budget, — 2026\n第 0 句，关于预算"));
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(focus(list), QStringLiteral("Line 1 about the budget, — 2026\n第 1 句，关于预算"));
        QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(focus(list), QStringLiteral("从这句开始重听原声"));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(rig.seeks, QList<double>{3.0});
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(focus(list), QStringLiteral("Line 199 about the budget, — 2026\n第 199 句，关于预算"));
        QCOMPARE(of(&list)->indexOfChild(of(&list)->focusChild()), of(&list)->childCount() - 1);
        // Shift+Tab leaves the lines again.
        QTest::keyClick(&list, Qt::Key_Backtab);
        QVERIFY(!list.hasFocus());
    }
};

QTEST_MAIN(TestLineListAccessible)
#include "tst_LineListAccessible.moc"
