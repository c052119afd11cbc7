// The painted lists of a saved conversation, through the detail the application shows: the review
// tab's words collected into a real vocabulary book (every equal token shows collected),
// reading aloud, revealing translations, selecting and copying lines and characters, the
// keyboard, and the tags of a row.

#include "ReviewRig.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"
#include "UI/History/RecordDetail.h"
#include "UI/History/RevealedLines.h"
#include "UI/Widgets/FrameTicker.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

using namespace historyFixtures;
using Target = LineRowPainter::Target;

namespace {

// The read-back of "Hello there" with its translation, then a line spoken in Chinese.
LineListView &helloAndChinese(ReviewRig &rig, const QString &translation)
{
    Segment chinese = line(QStringLiteral("我们开始吧"), std::nullopt);
    chinese.language = QStringLiteral("zh");
    rig.open({line(QStringLiteral("Hello there"), translation), chinese});
    return rig.lines(ConversationDetail::Tab::readback);
}

// The tokens of a row as shown, collected ones in brackets.
QString look(LineListView &list, int row)
{
    const std::optional<Segment> segment = list.segmentAt(row);
    const QStringList tokens = segment->english.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList shown;
    for (int i = 0; i < tokens.size(); ++i)
        shown << (list.rowPainter().collected(*segment, i) ? QLatin1Char('[') + tokens[i] + QLatin1Char(']')
                                                           : tokens[i]);
    return shown.join(QLatin1Char(' '));
}

void click(LineListView &list, int row, LineRowPainter::Hit target)
{
    const QRect rect = list.targetRect(row, target);
    QVERIFY2(!rect.isEmpty(), "the row has no such target");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

QString help(LineListView &list, int row, LineRowPainter::Hit target)
{
    return list.rowPainter().help(*list.segmentAt(row), target);
}

// Where the caret before character `offset` of a row's text stands, in the viewport; the text is
// one line long.
QPoint caret(LineListView &list, int row, int text, int offset)
{
    const QRect box = list.rowRect(row);
    const Segment segment = *list.segmentAt(row);
    const QRectF span = list.rowPainter().texts(segment, box.width()).value(text).rect;
    for (int half = 0; half < 2 * box.width(); ++half) {
        const QPointF inside(half / 2.0, span.center().y());
        if (list.rowPainter().cursorAt(segment, box.width(), text, inside) == offset)
            return (QPointF(box.topLeft()) + inside).toPoint() + QPoint(1, 0);
    }
    return {};
}

void drag(LineListView &list, QPoint from, QPoint to)
{
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list.viewport(), (from + to) / 2);
    QTest::mouseMove(list.viewport(), to);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
}

QString copied(LineListView &list)
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// The actions of the menu a right click at `at` opens, and the menu (the caller deletes it).
QMenu *menuAt(LineListView &list, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list.viewport(), &event);
    const QList<QMenu *> menus = list.findChildren<QMenu *>();
    return menus.isEmpty() ? nullptr : menus.last();
}

} // namespace

class TestLineListView : public QObject {
    Q_OBJECT

private slots:
    void collectingWordsFollowsTheBook()
    {
        ReviewRig rig;
        rig.vocab.toggle(QStringLiteral("deadline"), QStringLiteral("The deadline."), std::nullopt,
                         QStringLiteral("旧会"));
        const Segment first =
            line(QStringLiteral("Attention, the deadline is near... 2026 — attention!"), QStringLiteral("注意"));
        LineListView &list = rig.open({first, line(QStringLiteral("Pay ATTENTION. Deadline."), std::nullopt)});
        // Row 0 is the hint. Words already in the book show as collected, however written.
        QCOMPARE(look(list, 1), QStringLiteral("Attention, the [deadline] is near... 2026 — attention!"));
        QCOMPARE(look(list, 2), QStringLiteral("Pay ATTENTION. [Deadline.]"));

        click(list, 1, {Target::word, 0});
        QCOMPARE(rig.vocab.items().size(), 2);
        const VocabItem &added = rig.vocab.items().first();
        QCOMPARE(added.word, QStringLiteral("Attention"));
        QCOMPARE(added.sentenceEN, first.english);
        QCOMPARE(added.sentenceZH, first.chinese);
        QCOMPARE(added.recordTitle, QStringLiteral("周会"));
        // Every form of it, in every row, shows as collected.
        QCOMPARE(look(list, 1), QStringLiteral("[Attention,] the [deadline] is near... 2026 — [attention!]"));
        QCOMPARE(look(list, 2), QStringLiteral("Pay [ATTENTION.] [Deadline.]"));
        QCOMPARE(help(list, 1, {Target::word, 0}), QStringLiteral("移出生词本"));
        QCOMPARE(help(list, 1, {Target::word, 1}), QStringLiteral("收进生词本"));

        // Another form takes it out again, wherever the entry came from.
        click(list, 2, {Target::word, 2});
        QCOMPARE(look(list, 1), QStringLiteral("[Attention,] the deadline is near... 2026 — [attention!]"));
        QCOMPARE(rig.vocab.items().size(), 1);

        // Tokens that are not words: no help, and a click does nothing.
        for (int word : {5, 6}) {
            QVERIFY(help(list, 1, {Target::word, word}).isEmpty());
            click(list, 1, {Target::word, word});
        }
        QCOMPARE(rig.vocab.items().size(), 1);

        // The read-aloud symbol reads the whole line.
        QCOMPARE(help(list, 1, {Target::pronounce}), QStringLiteral("朗读这句"));
        click(list, 1, {Target::pronounce});
        QCOMPARE(rig.spoken, QStringList{first.english});
    }

    // Any word, "the" too: every equal token shows collected, and a tap on any of them, in any
    // line, takes the entry out.
    void everyEqualTokenShowsCollectedAndTakesItOut()
    {
        ReviewRig rig;
        LineListView &list =
            rig.open({line(QStringLiteral("The budget is the plan."), QStringLiteral("预算就是计划。")),
                      line(QStringLiteral("Review the budget, then THE rest."), std::nullopt)});
        click(list, 1, {Target::word, 0});
        QCOMPARE(rig.vocab.items().first().word, QStringLiteral("The"));
        QCOMPARE(look(list, 1), QStringLiteral("[The] budget is [the] plan."));
        QCOMPARE(look(list, 2), QStringLiteral("Review [the] budget, then [THE] rest."));
        QCOMPARE(help(list, 2, {Target::word, 4}), QStringLiteral("移出生词本"));
        click(list, 1, {Target::word, 1});
        QCOMPARE(look(list, 2), QStringLiteral("Review [the] [budget,] then [THE] rest."));
        // A tap on "the" in the other line removes the entry instead of collecting it there.
        click(list, 2, {Target::word, 1});
        QCOMPARE(rig.vocab.items().size(), 1);
        QCOMPARE(rig.vocab.items().first().word, QStringLiteral("budget"));
        QCOMPARE(look(list, 1), QStringLiteral("The [budget] is the plan."));
        QCOMPARE(look(list, 2), QStringLiteral("Review the [budget,] then THE rest."));
        QCOMPARE(help(list, 2, {Target::word, 1}), QStringLiteral("收进生词本"));
    }

    void revealIsPerLineAndKeptAcrossTabs()
    {
        ReviewRig rig;
        LineListView &list = rig.open({line(QStringLiteral("First line"), QStringLiteral("<b>第一句</b>")),
                                       line(QStringLiteral("Second line"), QStringLiteral("第二句")),
                                       line(QStringLiteral("No translation yet"), std::nullopt),
                                       line(QStringLiteral("   "), QString())});
        QVERIFY(list.targetRect(3, {Target::reveal}).isEmpty());
        // An empty line has no words, but its read-aloud symbol; an empty translation its reveal.
        QVERIFY(list.targetRect(4, {Target::word, 0}).isEmpty());
        QVERIFY(!list.targetRect(4, {Target::pronounce}).isEmpty());
        QVERIFY(!list.targetRect(4, {Target::reveal}).isEmpty());

        const int hidden = list.rowRect(1).height();
        click(list, 1, {Target::reveal});
        QVERIFY(list.targetRect(1, {Target::reveal}).isEmpty());
        QVERIFY(!list.targetRect(1, {Target::translation}).isEmpty());
        QVERIFY(list.rowRect(1).height() != hidden);
        QVERIFY(!list.targetRect(2, {Target::reveal}).isEmpty());
        QCOMPARE(rig.detail->revealedLines()->size(), 1);

        // A visit to another tab keeps it; a click on the shown translation hides it again.
        rig.detail->setTab(ConversationDetail::Tab::summary);
        rig.detail->setTab(ConversationDetail::Tab::review);
        QVERIFY(!list.targetRect(1, {Target::translation}).isEmpty());
        click(list, 1, {Target::translation});
        QVERIFY(!list.targetRect(1, {Target::reveal}).isEmpty());
        QCOMPARE(rig.detail->revealedLines()->size(), 0);
    }

    // The revealed translation fades in over 0.18 s on the frame clock, which the list leaves
    // afterwards; hiding it again is at once.
    void revealFadesInOnTheFrameClockAndStops()
    {
        ReviewRig rig;
        LineListView &list = rig.open({line(QStringLiteral("First line"), QStringLiteral("第一句")),
                                       line(QStringLiteral("Second line"), QStringLiteral("第二句"))});
        const QUuid id = list.segmentAt(1)->id;
        double time = 3000;
        FrameTicker &ticker = FrameTicker::shared();
        ticker.setTimeSource([&time] { return time; });
        ticker.setMotion(true);
        const auto restore = qScopeGuard([&ticker] {
            ticker.setMotion(false);
            ticker.setTimeSource({});
        });
        auto advance = [&](double seconds) {
            time += seconds;
            ticker.tick();
        };
        // How dark the translation is drawn: its darkest pixel's distance from the canvas.
        auto ink = [&list] {
            const QRect rect = list.targetRect(1, {Target::translation});
            const QImage shot = list.viewport()->grab(rect).toImage();
            int darkest = 255;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    darkest = std::min(darkest, qGray(shot.pixel(x, y)));
            return qGray(shot.pixel(0, 0)) - darkest;
        };

        QVERIFY(!ticker.isRunning());
        click(list, 1, {Target::reveal});
        QCOMPARE(list.translationOpacity(id), 0.0);
        QVERIFY(ticker.isRunning());
        advance(0.09);
        QVERIFY(list.translationOpacity(id) > 0.5 && list.translationOpacity(id) < 1.0); // ease-out: ahead of linear
        const int halfway = ink();
        advance(0.1);
        QCOMPARE(list.translationOpacity(id), 1.0);
        QVERIFY(halfway < ink());
        QVERIFY(!ticker.isRunning());

        click(list, 1, {Target::translation});
        click(list, 1, {Target::reveal});
        advance(0.05);
        click(list, 1, {Target::translation});
        QCOMPARE(list.translationOpacity(id), 1.0);
        advance(0.05);
        QVERIFY(!ticker.isRunning());
    }

    void selectedLinesCopy()
    {
        ReviewRig rig;
        LineListView &list = helloAndChinese(rig, QStringLiteral("你好"));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(0).bottomRight() - QPoint(4, 4));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list.rowRect(1).bottomRight() - QPoint(4, 4));
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello there\n你好\n\n我们开始吧"));

        // A right click on a line offers its menu; on the review tab only a line spoken in Chinese.
        const auto menuAt = [](LineListView &lines, int row) {
            const QPoint at = lines.rowRect(row).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, lines.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(lines.viewport(), &event);
            QMenu *menu = lines.findChild<QMenu *>(QStringLiteral("lineMenu"));
            QString title = menu ? menu->actions().first()->text() : QString();
            delete menu;
            return title;
        };
        QCOMPARE(menuAt(list, 0), QStringLiteral("复制这句（双语）"));
        rig.detail->setTab(ConversationDetail::Tab::review);
        LineListView &review = *rig.detail->lines(ConversationDetail::Tab::review);
        QCOMPARE(menuAt(review, 1), QString());
        QCOMPARE(menuAt(review, 2), QStringLiteral("复制这句"));
    }

    // A drag selects characters across the texts of a line and on, a double-click a word; Ctrl+C
    // and the menu's 复制 copy exactly that, and the whole-line copy stays in the menu.
    void dragSelectsCharacters_data()
    {
        QTest::addColumn<QList<int>>("from"); // row, text, offset
        QTest::addColumn<QList<int>>("to");
        QTest::addColumn<QString>("selected");
        QTest::newRow("English into Chinese") << QList<int>{0, 0, 6} << QList<int>{0, 1, 2} << "there\n你好";
        QTest::newRow("backwards") << QList<int>{0, 1, 2} << QList<int>{0, 0, 6} << "there\n你好";
        QTest::newRow("within the Chinese") << QList<int>{0, 1, 1} << QList<int>{0, 1, 3} << "好世";
        QTest::newRow("on into the next line") << QList<int>{0, 1, 2} << QList<int>{1, 0, 2} << "世界\n\n我们";
    }
    void dragSelectsCharacters()
    {
        QFETCH(QList<int>, from);
        QFETCH(QList<int>, to);
        QFETCH(QString, selected);
        ReviewRig rig;
        LineListView &list = helloAndChinese(rig, QStringLiteral("你好世界"));
        drag(list, caret(list, from[0], from[1], from[2]), caret(list, to[0], to[1], to[2]));
        QCOMPARE(list.selectedText(), selected);
        QCOMPARE(copied(list), selected);

        QMenu *menu = menuAt(list, list.rowRect(0).center());
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.first()->text(), QStringLiteral("复制"));
        QCOMPARE(actions.last()->text(), QStringLiteral("复制这句（双语）"));
        QGuiApplication::clipboard()->clear();
        actions.first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        actions.last()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello there\n你好世界"));
        delete menu;

        // A click selects the whole line again.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(0).bottomRight() - QPoint(4, 4));
        QCOMPARE(copied(list), QStringLiteral("Hello there\n你好世界"));
    }

    // What a copy of many rows reads of a row, without laying it out, is what the row lays out.
    void textsReadWithoutLayoutAreTheLaidOutOnes()
    {
        RevealedLines revealed;
        const Segment translated = line(QStringLiteral("Hello there"), QStringLiteral("你好"));
        const Segment hidden = line(QStringLiteral("Any blockers?"), QStringLiteral("有什么阻碍吗？"));
        const Segment untranslated = line(QStringLiteral("How was your weekend?"), std::nullopt);
        Segment chinese = line(QStringLiteral("我们开始吧"), std::nullopt);
        chinese.language = QStringLiteral("zh");
        revealed.toggle(translated.id);
        for (const LineRowPainter::Look look :
             {LineRowPainter::Look::readback, LineRowPainter::Look::review, LineRowPainter::Look::record}) {
            LineRowPainter painter(look);
            painter.setReplay(true);
            painter.setReview(nullptr, &revealed);
            for (const Segment &segment : {translated, hidden, untranslated, chinese}) {
                QStringList laidOut;
                for (const LineRowPainter::Span &span : painter.texts(segment, 400))
                    laidOut << span.text;
                QCOMPARE(painter.textsOf(segment), laidOut);
            }
        }
    }

    void doubleClickSelectsAWordAndRecordsSelectToo()
    {
        TestEnvironment environment;
        HistoryStore history;
        FakeDesktopLinks desktop;
        RecordDetail detail(
            conversation(QStringLiteral("周会"), 0,
                         {line(QStringLiteral("Let's review the budget."), QStringLiteral("看预算。"))}),
            history, desktop, [] { return nullptr; });
        detail.resize(520, 400);
        detail.show();
        LineListView &list = *detail.lines();
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, caret(list, 0, 0, 8));
        QCOMPARE(copied(list), QStringLiteral("review"));
        // The record detail has no line menu, but a selection has its 复制.
        QMenu *menu = menuAt(list, caret(list, 0, 0, 8));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        delete menu;
        drag(list, caret(list, 0, 0, 13), caret(list, 0, 1, 1));
        QCOMPARE(copied(list), QStringLiteral("the budget.\n看"));
    }

    // The review's revealed translation selects by a drag; a click still hides it.
    void revealedTranslationSelectsByDrag()
    {
        ReviewRig rig;
        LineListView &list = rig.open({line(QStringLiteral("First line"), QStringLiteral("第一句话"))});
        click(list, 1, {Target::reveal});
        const QRect translation = list.targetRect(1, {Target::translation});
        drag(list, translation.topLeft() + QPoint(1, translation.height() / 2), caret(list, 1, 0, 2));
        QCOMPARE(copied(list), QStringLiteral("第一"));
        QCOMPARE(rig.detail->revealedLines()->size(), 1);
        click(list, 1, {Target::translation});
        QCOMPARE(rig.detail->revealedLines()->size(), 0);
    }

    // Tab enters the list at the first row in view; the arrows move the current row and, on the
    // review tab, the control within it; Return and Space press it; the current row stays in view.
    void keysMoveWithinTheLinesAndPress()
    {
        ReviewRig rig;
        QList<Segment> segments;
        for (int i = 0; i < 40; ++i)
            segments << line(QStringLiteral("Number %1 budget").arg(i), QStringLiteral("第 %1 句").arg(i));
        LineListView &list = rig.open(segments);
        rig.detail->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.detail.get()));
        const QImage unfocused = list.viewport()->grab().toImage();
        list.setFocus(Qt::TabFocusReason);
        QCOMPARE(list.currentRow(), 0);
        // The style's focus frame shows around the current row.
        QVERIFY(list.viewport()->grab().toImage() != unfocused);

        const auto key = [&list](Qt::Key key) { QTest::keyClick(&list, key); };
        key(Qt::Key_Down);
        QCOMPARE(list.currentRow(), 1);
        QCOMPARE(list.currentControl(), std::nullopt);
        key(Qt::Key_Right);
        QCOMPARE(list.currentControl(), (LineRowPainter::Hit{Target::word, 0}));
        key(Qt::Key_Right);
        QCOMPARE(list.currentControl(), (LineRowPainter::Hit{Target::word, 2})); // "1" is no word
        key(Qt::Key_Return);
        QCOMPARE(rig.vocab.items().first().word, QStringLiteral("budget"));
        key(Qt::Key_Right);
        key(Qt::Key_Space);
        QCOMPARE(rig.spoken, QStringList{segments[0].english});
        key(Qt::Key_Right);
        QCOMPARE(list.currentControl(), (LineRowPainter::Hit{Target::reveal}));
        key(Qt::Key_Space);
        QCOMPARE(rig.detail->revealedLines()->size(), 1);
        QCOMPARE(list.currentControl(), (LineRowPainter::Hit{Target::translation}));
        key(Qt::Key_Right); // the last control stays
        key(Qt::Key_Return);
        QCOMPARE(rig.detail->revealedLines()->size(), 0);
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        QCOMPARE(list.currentControl(), std::nullopt);

        // Far down and back, the current row stays whole in view.
        for (const auto &[move, row] : {std::pair{Qt::Key_End, 40}, {Qt::Key_PageUp, -1}, {Qt::Key_Home, 0}}) {
            key(move);
            if (row >= 0)
                QCOMPARE(list.currentRow(), row);
            const auto [first, last] = list.rowsInView();
            QVERIFY(list.currentRow() >= first && list.currentRow() <= last);
            QVERIFY(list.viewport()->rect().contains(list.rowBox(list.currentRow())));
        }
        key(Qt::Key_Up);
        QCOMPARE(list.currentRow(), 0);
    }

    void tags_data()
    {
        QTest::addColumn<bool>("origin");
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("none") << false << false << false << QStringList{};
        QTest::newRow("channel") << true << false << false << QStringList{"电脑"};
        QTest::newRow("all, in order") << true << true << true << QStringList{"电脑", "说话人 2", "中文"};
    }
    void tags()
    {
        QFETCH(bool, origin);
        QFETCH(bool, speaker);
        QFETCH(bool, chinese);
        QFETCH(QStringList, tags);
        Segment segment = line(QStringLiteral("我们下周再说。"), std::nullopt);
        if (origin)
            segment.origin = AudioChannel::system;
        if (speaker)
            segment.speaker = QStringLiteral("说话人 2");
        if (chinese)
            segment.language = QStringLiteral("zh");
        QCOMPARE(LineRowPainter::tags(segment), tags);
    }
};

QTEST_MAIN(TestLineListView)
#include "tst_LineListView.moc"
