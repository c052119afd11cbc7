#include "UI/Main/MascotView.h"

#include "UI/Widgets/FrameTicker.h"

#include <QtTest>

namespace {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestMascotView : public QObject {
    Q_OBJECT

private slots:
    // The level changes about 15 times a second: while the figure moves on the frame clock a
    // change waits for its next frame instead of painting on its own; at rest it paints at once.
    void levelChangesPaintOnTheFrameClock()
    {
        double time = 100;
        FrameTicker &ticker = FrameTicker::shared();
        ticker.setTimeSource([&time] { return time; });
        MascotView mascot(SessionState::listening, -60.0f, false, 30);
        mascot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mascot));
        QVERIFY(ticker.isSubscribed(&mascot));
        ticker.tick();
        QCoreApplication::processEvents();
        PaintCount count;
        mascot.installEventFilter(&count);

        for (float level : {-40.0f, -20.0f, -30.0f})
            mascot.setInputs(SessionState::listening, level, false);
        QCoreApplication::processEvents();
        QCOMPARE(count.paints, 0);
        time += 0.05;
        ticker.tick();
        QCoreApplication::processEvents();
        QCOMPARE(count.paints, 1);
        QCOMPARE(mascot.levelDB(), -30.0f);

        // Paused it stands still, off the clock: a change shows at once.
        mascot.setInputs(SessionState::paused, -30.0f, false);
        QVERIFY(!ticker.isSubscribed(&mascot));
        QCoreApplication::processEvents();
        QCOMPARE(count.paints, 2);
        mascot.setInputs(SessionState::paused, -10.0f, false);
        QCoreApplication::processEvents();
        QCOMPARE(count.paints, 3);
        ticker.setTimeSource({});
    }
};

QTEST_MAIN(TestMascotView)
#include "tst_MascotView.moc"
