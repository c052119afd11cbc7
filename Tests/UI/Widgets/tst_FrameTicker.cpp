/*
 * Checks the shared FrameTicker. Its clock runs only while some subscribed widget is shown, and
 * each tick repaints a subscriber no oftener than the rate it subscribed with. The second test
 * puts in a hand-driven time source so ticks land at set instants, then hands the clock back to
 * the default source.
 */
#include "UI/Widgets/FrameTicker.h"

#include <QPaintEvent>
#include <QtTest>

namespace {

class Counting : public QWidget {
public:
    // Counts paint events, the measure of how often the ticker asked for a repaint.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestFrameTicker : public QObject {
    Q_OBJECT

private slots:
    void runsOnlyWhileAVisibleWidgetSubscribes()
    {
        FrameTicker &ticker = FrameTicker::shared();
        QVERIFY(!ticker.isRunning());
        auto *widget = new Counting;
        ticker.subscribe(widget, 24);
        QVERIFY(!ticker.isRunning()); // not shown yet
        widget->show();
        QTRY_VERIFY(ticker.isRunning());
        widget->hide();
        QTRY_VERIFY(!ticker.isRunning());
        widget->show();
        QTRY_VERIFY(ticker.isRunning());
        ticker.unsubscribe(widget);
        // Unsubscribing stops the clock at once, whereas showing, hiding and deleting are only
        // seen once events are delivered.
        QVERIFY(!ticker.isRunning());
        ticker.subscribe(widget, 24);
        QVERIFY(ticker.isRunning());
        delete widget;
        QTRY_VERIFY(!ticker.isRunning());
    }

    void everySubscriberAtMostAtItsRateOnOneClock()
    {
        FrameTicker &ticker = FrameTicker::shared();
        double now = 500.0;
        // The lambda holds now by reference, so each step of now moves the ticker's clock before
        // the tick that follows.
        ticker.setTimeSource([&now] { return now; });
        QCOMPARE(ticker.now(), 500.0);
        Counting fast, slow;
        ticker.subscribe(&fast, 24);
        ticker.subscribe(&slow, 12);
        fast.show();
        slow.show();
        QCoreApplication::processEvents();
        const int fastBefore = fast.paints, slowBefore = slow.paints;
        // One second of frames at 48 per second: 24 repaints and 12 repaints at most.
        for (int i = 0; i < 48; ++i) {
            now += 1.0 / 48;
            ticker.tick();
            QCoreApplication::processEvents();
        }
        // 48 ticks at 1/48 s make one second. The bounds leave slack around 24 and 12 for paints
        // that showing the widgets may cause.
        QVERIFY(fast.paints - fastBefore <= 25 && fast.paints - fastBefore >= 20);
        QVERIFY(slow.paints - slowBefore <= 13 && slow.paints - slowBefore >= 10);
        ticker.setTimeSource({});
        QVERIFY(ticker.now() > 8e8); // seconds since 2001
    }
};

QTEST_MAIN(TestFrameTicker)
#include "tst_FrameTicker.moc"
