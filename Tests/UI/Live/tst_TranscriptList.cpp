// The live list in the real main window, on the controller over fake engines,
// offscreen.

#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/Live/LiveEmptyPlaceholder.h"
#include "UI/Live/TranscriptList.h"
#include "UI/Live/TranscriptModel.h"
#include "UI/Live/TranscriptRowPainter.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/MascotView.h"
#include "UI/MainWindow.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/RoleLabel.h"

#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

using namespace fakes;

namespace {

struct ListRig : AppRig {
    ListRig() { openListening(AudioSource::both); }
    ContentView &content() { return app->mainWindow().content(); }
    TranscriptList &list() { return *qobject_cast<TranscriptList *>(content().transcriptList()); }
    TranscriptModel &rows() { return *list().rows(); }
    TranscriptStore &store() { return *controller().store(); }
    QScrollBar &bar() { return *list().verticalScrollBar(); }

    Segment append(const QString &english, std::optional<QString> chinese = QStringLiteral("译文"),
                   std::optional<AudioChannel> origin = {}, std::optional<QString> language = {})
    {
        Segment s;
        s.english = english;
        s.chinese = std::move(chinese);
        s.origin = origin;
        s.language = std::move(language);
        store().appendSegment(s);
        settle();
        return s;
    }
    // Lets the layout and the scroll range catch up, as the event loop does
    // between changes.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            append(QStringLiteral("Line number %1 of the lecture.").arg(i));
    }
    QRect rowRect(int row) { return list().visualRect(rows().index(row)); }
};

// How far right anything is drawn on `image` (the widest ink).
int inkRight(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                right = x;
    return right;
}

} // namespace

class TestTranscriptList : public QObject {
    Q_OBJECT

private slots:
    void pluggedIntoTheWindow()
    {
        ListRig a;
        QCOMPARE(a.content().transcriptList()->objectName(), QStringLiteral("transcriptList"));
        QCOMPARE(a.content().middle(), a.content().transcriptList());
        // Nothing heard yet: the placeholder, its mascot following the controller.
        LiveEmptyPlaceholder *placeholder = a.list().emptyPlaceholder();
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->mascot()->mascotSize(), 88);
        QCOMPARE(placeholder->mascot()->state(), SessionState::listening);
        a.controller().pause();
        QCOMPARE(placeholder->mascot()->state(), SessionState::paused);
        QCOMPARE(placeholder->hint()->text(), QStringLiteral("正在聆听——有声音就会出字"));
        QCOMPARE(placeholder->findChild<QWidget *>(QStringLiteral("exampleCard"))->width(), 300);
        QCOMPARE(a.rows().rowCount(), 0);
    }

    void finalRowLayout_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese"); // "-": pending
        QTest::addColumn<QString>("origin");  // "-": none
        QTest::addColumn<QString>("language");
        QTest::newRow("translated") << "Good morning."
                                    << "早上好。"
                                    << "-"
                                    << "";
        QTest::newRow("pending, computer") << "Good morning."
                                           << "-"
                                           << "电脑"
                                           << "";
        QTest::newRow("spoken in Chinese") << "大家好"
                                           << "大家好"
                                           << "我"
                                           << "zh";
        QTest::newRow("wrapping") << QStringLiteral("A long sentence. ").repeated(30) << "很长的一句话。"
                                  << "-"
                                  << "";
    }
    void finalRowLayout()
    {
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(QString, origin);
        QFETCH(QString, language);
        ListRig a;
        a.append(english, chinese == QLatin1String("-") ? std::nullopt : std::optional(chinese),
                 audioChannelFromRaw(origin), language.isEmpty() ? std::nullopt : std::optional(language));
        const TranscriptRowPainter &painter = *a.list().rowPainter();
        const qreal width = painter.contentRect(a.rowRect(0), 0).width();
        const auto geometry = painter.finalGeometry(a.rows().finalRow(0), width);
        const bool zh = language == QLatin1String("zh");
        const bool pending = chinese == QLatin1String("-");

        // Top to bottom: tag, line, then the translation or the dots.
        QCOMPARE(geometry.tag.has_value(), origin != QLatin1String("-"));
        const qreal below = geometry.tag ? geometry.tag->bottom() : 0;
        QVERIFY(geometry.english.top() >= below);
        const QFont &font = zh ? painter.currentFonts().large : painter.currentFonts().english;
        const int lines = qRound(geometry.english.height() / QFontMetricsF(font).lineSpacing());
        const int expectedLines =
            int(std::ceil(QFontMetricsF(font).horizontalAdvance(english) / width - 0.05)); // wrapped to the column
        QVERIFY2(lines >= expectedLines && lines <= expectedLines + 1, qPrintable(QString::number(lines)));
        QCOMPARE(geometry.chinese.has_value(), !zh && !pending);
        QCOMPARE(geometry.dots.has_value(), !zh && pending);
        const QRectF last = geometry.chinese ? *geometry.chinese : geometry.dots ? *geometry.dots : geometry.english;
        QVERIFY(last == geometry.english || last.top() >= geometry.english.bottom());
        QCOMPARE(geometry.height, last.bottom());
        // The view gives the row its measure, with the gaps around it.
        QCOMPARE(a.rowRect(0).height(), int(std::ceil(geometry.height)) + 2 * TranscriptRowPainter::rowGap);
        QCOMPARE(a.rows().data(a.rows().index(0)).toString(),
                 zh || pending ? english : english + QLatin1Char('\n') + chinese);
    }

    void markupIsPaintedAsCharacters()
    {
        // Read as rich text, "<b>x</b>" would draw one bold letter, as narrow as "x".
        ListRig a;
        a.append(QStringLiteral("<b>x</b>"), QStringLiteral("<i>y</i>"));
        a.append(QStringLiteral("x"), QStringLiteral("y"));
        const auto inkOf = [&a](int row) {
            const QRect rect = a.rowRect(row);
            QImage image(rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), rect.size());
            a.list().rowPainter()->paint(&painter, option, a.rows().index(row));
            painter.end();
            return inkRight(image);
        };
        const int markup = inkOf(0);
        const int plain = inkOf(1);
        QVERIFY2(markup - plain > 30, qPrintable(QStringLiteral("%1 vs %2").arg(markup).arg(plain)));
    }

    void rowsFollowTheStore()
    {
        ListRig a;
        const Segment first = a.append(QStringLiteral("Welcome back."), std::nullopt);
        QVERIFY(!a.list().emptyPlaceholder()->isVisible());
        QCOMPARE(a.rows().rowCount(), 1);
        QVERIFY(a.rows().finalRow(0).thinking);
        const int pendingHeight = a.rowRect(0).height();
        // Its translation failed: a note instead of the dots, from the line's state.
        a.store().setTranslationFailed(first.id, true);
        ListRig::settle();
        QVERIFY(a.rows().finalRow(0).translationFailed && !a.rows().finalRow(0).thinking);
        QVERIFY(!a.rows().finalRow(0).chinese);
        QVERIFY(a.rowRect(0).height() != pendingHeight);
        // The translation arrives: the same row changes and is measured again.
        QSignalSpy inserted(&a.rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&a.rows(), &QAbstractItemModel::dataChanged);
        a.store().setChinese(QStringLiteral("欢迎回来。"), first.id);
        ListRig::settle();
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(a.rows().finalRow(0).chinese, QStringLiteral("欢迎回来。"));
        QVERIFY(!a.rows().finalRow(0).translationFailed);
        QVERIFY(a.rowRect(0).height() != pendingHeight);

        // Partial rows after the final ones, microphone first, with their drafts.
        a.store().setVolatile(AudioChannel::system, QStringLiteral("and now"));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see"));
        a.store().setVolatileDraft(AudioChannel::system, QStringLiteral("现在"));
        ListRig::settle();
        QCOMPARE(a.rows().rowCount(), 3);
        QCOMPARE(a.rows().partialRow(1).tag, QStringLiteral("我"));
        QCOMPARE(a.rows().data(a.rows().index(1)).toString(), QStringLiteral("I see"));
        QCOMPARE(a.rows().partialRow(2).tag, QStringLiteral("电脑"));
        QCOMPARE(a.rows().data(a.rows().index(2)).toString(), QStringLiteral("and now\n≈ 现在"));
        QVERIFY(a.rowRect(1).top() >= a.rowRect(0).bottom());
        // A draft makes its partial row taller.
        QVERIFY(a.rowRect(2).height() > a.rowRect(1).height());

        // Finished: the partial row goes, a final row comes before the one left.
        a.store().removeVolatile(AudioChannel::system);
        a.store().removeVolatileDraft(AudioChannel::system);
        a.append(QStringLiteral("And now."));
        QCOMPARE(a.rows().rowCount(), 3);
        QCOMPARE(a.rows().finalCount(), 2);
        QCOMPARE(a.rows().finalRow(1).english, QStringLiteral("And now."));
        QCOMPARE(a.rows().partialRow(2).text, QStringLiteral("I see"));
        QVERIFY(a.rowRect(2).top() >= a.rowRect(1).bottom());

        // A new conversation empties the store: the rows go, the placeholder
        // returns.
        a.store().clear();
        ListRig::settle();
        QCOMPARE(a.rows().rowCount(), 0);
        QVERIFY(a.list().emptyPlaceholder()->isVisible());
    }

    // A screen reader hears each live row's channel tag as a saved line's: its description.
    void rowsReadTheirChannelTag()
    {
        ListRig a;
        a.append(QStringLiteral("Welcome back."), QStringLiteral("欢迎回来。"), AudioChannel::mic);
        a.store().setVolatile(AudioChannel::system, QStringLiteral("and now"));
        ListRig::settle();
        QStringList heard;
        accessibleTree::walk(accessibleTree::of(&a.list()), [&heard](QAccessibleInterface *node) {
            if (node->role() == QAccessible::ListItem)
                heard << node->text(QAccessible::Description) + QLatin1Char('|') + node->text(QAccessible::Name);
            return true;
        });
        QCOMPARE(heard, (QStringList{"我|Welcome back.\n欢迎回来。", "电脑|and now"}));
    }

    void partialRowsMoveWhenOneChangesHeight()
    {
        ListRig a;
        a.append(QStringLiteral("Welcome back."));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see"));
        a.store().setVolatile(AudioChannel::system, QStringLiteral("and now"));
        ListRig::settle();
        const QRect mic = a.rowRect(1);
        const QRect system = a.rowRect(2);

        // New words on one line: both rows stay where they are.
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see it"));
        ListRig::settle();
        QCOMPARE(a.rowRect(1), mic);
        QCOMPARE(a.rowRect(2), system);

        // Wrapped onto more lines: the row grows and pushes the next one down; back to one line,
        // both return.
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see what you mean here. ").repeated(12));
        ListRig::settle();
        QVERIFY(a.rowRect(1).height() > mic.height());
        QCOMPARE(a.rowRect(2).top(), a.rowRect(1).bottom() + 1);
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see"));
        ListRig::settle();
        QCOMPARE(a.rowRect(1), mic);
        QCOMPARE(a.rowRect(2), system);
    }

    void followsTheNewestLine()
    {
        ListRig a;
        a.fill(40);
        QVERIFY(a.bar().maximum() > 0);
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());
        // The newest line ends the view: only the list's bottom padding under it.
        const int viewport = a.list().viewport()->height();
        QCOMPARE(a.rowRect(39).bottom() + 1, viewport);

        // Scrolled up: following stops and the capsule shows; new lines move
        // nothing.
        a.bar().setValue(0);
        QVERIFY(!a.content().autoFollow());
        QVERIFY(a.list().jumpButton()->isVisible());
        QCOMPARE(a.list().jumpButton()->text(), QStringLiteral("回到最新"));
        // A screen reader reaches it from the window (a list view lists only its rows).
        QVERIFY(accessibleTree::find(accessibleTree::of(a.list().window()), QAccessible::Button,
                                     QStringLiteral("回到最新")));
        a.fill(3);
        QCOMPARE(a.bar().value(), 0);
        QVERIFY(a.list().jumpButton()->isVisible());

        // The capsule brings it back.
        QTest::mouseClick(a.list().jumpButton(), Qt::LeftButton);
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());

        // Scrolling back near the end by hand resumes following without a click.
        a.bar().setValue(a.bar().maximum() - 100);
        QVERIFY(!a.content().autoFollow());
        a.bar().setValue(a.bar().maximum() - 43);
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());

        // A line far taller than the view still ends at the bottom.
        a.append(QStringLiteral("A very long sentence that goes on. ").repeated(80));
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        const QRect tall = a.rowRect(a.rows().rowCount() - 1);
        QVERIFY(tall.height() > viewport);
        QCOMPARE(tall.bottom() + 1, viewport);
    }

    void fontScaleAppliesAtOnce()
    {
        ListRig a;
        a.append(QStringLiteral("Scale me."));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("partial"));
        a.store().setVolatileDraft(AudioChannel::mic, QStringLiteral("部分"));
        ListRig::settle();
        const TranscriptRowPainter::Fonts &fonts = a.list().rowPainter()->currentFonts();
        QCOMPARE(fonts.english.pixelSize(), 12);
        QCOMPARE(fonts.large.pixelSize(), 15);
        const int before = a.rowRect(0).height();

        a.rig.settings.setMainFontScale(1.5);
        ListRig::settle();
        // Text styles follow (callout 12 and title3 15 at the largest step); fixed
        // sizes do not.
        QCOMPARE(fonts.english.pixelSize(), 17);
        QCOMPARE(fonts.large.pixelSize(), 22);
        QCOMPARE(fonts.draft.pixelSize(), 16);
        QCOMPARE(fonts.tag.pixelSize(), 10);
        QCOMPARE(a.list().jumpButton()->look().font.pixelSize(), 12);
        // Rows already shown are measured again at once.
        QVERIFY(a.rowRect(0).height() > before);
    }

    // A frame of the clock repaints the dots alone: neither the rows around them nor the text of
    // their own rows is painted or laid out again.
    void onlyTheDotsRepaintOnTheClock()
    {
        ListRig a;
        a.append(QStringLiteral("Done."), QStringLiteral("完成。"), AudioChannel::mic);
        const Segment pending = a.append(QStringLiteral("Waiting for it."), std::nullopt, AudioChannel::system);
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("and so on and so forth"));
        ListRig::settle();
        QVERIFY(FrameTicker::shared().isSubscribed(a.list().viewport()));
        a.list().repaint();

        struct PaintWatch : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } watch;
        a.list().viewport()->installEventFilter(&watch);
        const TranscriptRowPainter &painter = *a.list().rowPainter();
        const qint64 laidOut = painter.layoutsMade();
        double time = 1000;
        FrameTicker::shared().setTimeSource([&time] { return time; });
        for (int frame = 0; frame < 5; ++frame) {
            time += 0.1;
            FrameTicker::shared().tick();
            ListRig::settle();
        }
        QVERIFY(watch.painted.intersects(painter.movingArea(a.rowRect(1), 1)));
        QVERIFY(watch.painted.intersects(painter.movingArea(a.rowRect(2), 2)));
        const QRectF pendingBox = painter.contentRect(a.rowRect(1), 1);
        const QRectF english = painter.finalGeometry(a.rows().finalRow(1), pendingBox.width()).english;
        QVERIFY(!watch.painted.intersects(english.translated(pendingBox.topLeft()).toAlignedRect()));
        const QRectF partialBox = painter.contentRect(a.rowRect(2), 2);
        const QRectF partial = painter.partialGeometry(a.rows().partialRow(2), partialBox.width()).text;
        QVERIFY(!watch.painted.intersects(
            QRectF(partial.topLeft() + partialBox.topLeft(), QSizeF(20, partial.height())).toAlignedRect()));
        QVERIFY(!watch.painted.intersects(a.rowRect(0).adjusted(0, 0, 0, -1)));
        QCOMPARE(painter.layoutsMade(), laidOut);

        // Nothing moves once every line is translated and no partial line is left: the list leaves
        // the clock.
        a.store().removeVolatile(AudioChannel::mic);
        a.store().setChinese(QStringLiteral("等待。"), pending.id);
        QVERIFY(!FrameTicker::shared().isSubscribed(a.list().viewport()));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("so"));
        QVERIFY(FrameTicker::shared().isSubscribed(a.list().viewport()));
        FrameTicker::shared().setTimeSource({});
    }

    // With motion on, as in the application: following eases to the newest line, "回到最新"
    // rises in and fades in, and a translation fades in, all on the frame clock.
    void transitionsRunOnTheFrameClockAndStop()
    {
        ListRig a;
        a.fill(40);
        double time = 2000;
        FrameTicker &ticker = FrameTicker::shared();
        ticker.setTimeSource([&time] { return time; });
        ticker.setMotion(true);
        auto advance = [&](double seconds) {
            time += seconds;
            ticker.tick();
            ListRig::settle();
        };

        // A new line: the view is on its way down, not there at once.
        const int before = a.bar().value();
        const Segment pending = a.append(QStringLiteral("One more line."), std::nullopt);
        QVERIFY(a.bar().value() < a.bar().maximum());
        advance(0.05);
        QVERIFY(a.bar().value() > before && a.bar().value() < a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        advance(0.2);
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());

        // Its translation arrives and fades in over 0.25 s, laid out once for all its frames.
        a.store().setChinese(QStringLiteral("再来一句。"), pending.id);
        const int row = int(a.rows().finalCount()) - 1;
        QCOMPARE(a.rows().chineseOpacity(row), 0.0);
        ListRig::settle();
        const qint64 laidOut = a.list().rowPainter()->layoutsMade();
        advance(0.1);
        QVERIFY(a.rows().chineseOpacity(row) > 0.0 && a.rows().chineseOpacity(row) < 1.0);
        advance(0.2);
        QCOMPARE(a.rows().chineseOpacity(row), 1.0);
        QCOMPARE(a.list().rowPainter()->layoutsMade(), laidOut);

        // Scrolled away: the capsule starts below its place, transparent, and rises in.
        a.bar().setValue(0);
        CapsuleButton *jump = a.list().jumpButton();
        QVERIFY(jump->isVisible());
        // The capsule stands in the window's content, over the list's corner.
        const int rest = a.list().mapTo(jump->parentWidget(), QPoint(0, a.list().height())).y() - 16 - jump->height();
        QVERIFY(jump->y() > rest);
        advance(0.1);
        QVERIFY(jump->y() > rest);
        advance(0.15);
        QCOMPARE(jump->y(), rest);
        // Back to the newest line: it leaves the same way, then hides.
        QTest::mouseClick(jump, Qt::LeftButton);
        QVERIFY(jump->isVisible());
        advance(0.3);
        QVERIFY(!jump->isVisible());
        QCOMPARE(a.bar().value(), a.bar().maximum());

        // At rest the list has nothing on the clock (the listening mascot keeps it running).
        advance(0.1);
        QVERIFY(!ticker.isSubscribed(a.list().viewport(), nullptr));
        ticker.setMotion(false);
        ticker.setTimeSource({});
    }

    // The keyboard in the live list: its row reads focused only while the list has the keyboard,
    // and is the list's again when Tab comes back; Ctrl+. from the list leaves the keyboard on
    // 新对话, a control a screen reader names, not on the bare window.
    void keyboardLeavesTheListAndTheConversation()
    {
        ListRig a;
        a.fill(3);
        MainWindow &window = a.app->mainWindow();
        const auto key = [&window](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
            QTest::qWait(150);
            Rig::pump();
        };
        // The list's rows a screen reader is told have the keyboard.
        const auto focusedRows = [&a] {
            QList<int> rows;
            accessibleTree::walk(accessibleTree::of(&a.list()), [&rows](QAccessibleInterface *node) {
                if (node->role() == QAccessible::ListItem && node->state().focused)
                    rows << node->tableCellInterface()->rowIndex();
                return true;
            });
            return rows;
        };
        for (int i = 0; i < 20 && !a.list().hasFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY(a.list().hasFocus());
        key(Qt::Key_Down);
        const int row = a.list().currentIndex().row();
        QCOMPARE(focusedRows(), QList<int>{row});

        key(Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next != &a.list());
        QVERIFY(accessibleTree::of(next)->state().focused);
        QCOMPARE(focusedRows(), QList<int>{});
        key(Qt::Key_Backtab);
        QVERIFY(a.list().hasFocus());
        QCOMPARE(focusedRows(), QList<int>{row});

        key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(a.controller().state(), SessionState::idle);
        QWidget *landed = QApplication::focusWidget();
        QVERIFY(landed);
        QAccessibleInterface *read = accessibleTree::of(landed);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("新对话"));
        QVERIFY(read->state().focused);
        // Return there starts the next conversation, as the window's Return did.
        key(Qt::Key_Return);
        QTRY_COMPARE(a.controller().state(), SessionState::listening);
    }

    void selectedRowsCopy()
    {
        ListRig a;
        a.append(QStringLiteral("First."), QStringLiteral("第一。"));
        a.append(QStringLiteral("Second."), std::nullopt);
        a.list().selectAll();
        QTest::keyClick(&a.list(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("First.\n第一。\n\nSecond."));
    }
};

QTEST_MAIN(TestTranscriptList)
#include "tst_TranscriptList.moc"
