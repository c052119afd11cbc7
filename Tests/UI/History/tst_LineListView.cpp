// The painted lists of a saved conversation, through the detail the application shows: the review
// tab's words collected into a real vocabulary book (every equal token shows collected),
// reading aloud, revealing translations, selecting and copying lines, and the tags of a row.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"
#include "UI/History/RevealedLines.h"
#include "UI/Widgets/FrameTicker.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

using namespace historyFixtures;
using Target = LineRowPainter::Target;

namespace {

struct ReviewRig {
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab{clock};
    HistoryStore history;
    FakeDesktopLinks desktop;
    QStringList spoken;
    std::unique_ptr<ConversationDetail> detail;

    LineListView &open(const QList<Segment> &segments)
    {
        SessionRecord record = conversation(QStringLiteral("周会"), 0, segments);
        detail = std::make_unique<ConversationDetail>(record, history, &vocab, true, QStringLiteral("readback"),
                                                      desktop, [] {});
        detail->setPronounce([this](const QString &text) { spoken << text; });
        detail->resize(560, 700);
        detail->show();
        return *detail->lines(ConversationDetail::Tab::review);
    }
};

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
        Segment chinese = line(QStringLiteral("我们开始吧"), std::nullopt);
        chinese.language = QStringLiteral("zh");
        rig.open({line(QStringLiteral("Hello there"), QStringLiteral("你好")), chinese});
        rig.detail->setTab(ConversationDetail::Tab::readback);
        LineListView &list = *rig.detail->lines(ConversationDetail::Tab::readback);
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
