#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/Transition.h"

#include <QtTest>

// A transition moves on the shared frame clock only while it has somewhere to go.
class TestTransition : public QObject {
    Q_OBJECT

private slots:
    void easesToItsTargetThenLeavesTheClock()
    {
        FrameTicker &ticker = FrameTicker::shared();
        double now = 100.0;
        ticker.setTimeSource([&now] { return now; });
        ticker.setMotion(true);
        QWidget widget;
        widget.show();
        int frames = 0;
        Transition level(&widget, 0.2, Transition::Curve::easeOut, 0.0);
        level.setFrame([&frames] { ++frames; });
        QVERIFY(!ticker.isRunning());

        level.setTarget(10.0);
        QVERIFY(level.isMoving());
        QTRY_VERIFY(ticker.isRunning());
        QCOMPARE(level.value(), 0.0);
        now += 0.1;
        ticker.tick();
        // Ease-out: past the middle at half the time.
        QVERIFY(level.value() > 5.0 && level.value() < 10.0);
        // A new target midway starts from where it is.
        level.setTarget(0.0);
        const double from = level.value();
        now += 0.1;
        ticker.tick();
        QVERIFY(level.value() < from && level.value() > 0.0);
        now += 0.2;
        ticker.tick();
        QCOMPARE(level.value(), 0.0);
        QVERIFY(!level.isMoving());
        QVERIFY(!ticker.isRunning());
        QCOMPARE(frames, 3);

        // Motion off (tests, the gallery): every target at once, nothing on the clock.
        ticker.setMotion(false);
        level.setTarget(4.0);
        QCOMPARE(level.value(), 4.0);
        QVERIFY(!level.isMoving());
        QVERIFY(!ticker.isRunning());
        ticker.setTimeSource({});
    }

    void curves_data()
    {
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("quarter");
        QTest::newRow("linear") << int(Transition::Curve::linear) << 0.25;
        QTest::newRow("ease out") << int(Transition::Curve::easeOut) << 0.578125;
        QTest::newRow("ease in-out") << int(Transition::Curve::easeInOut) << 0.0625;
    }
    void curves()
    {
        QFETCH(int, curve);
        QFETCH(double, quarter);
        const auto shape = Transition::Curve(curve);
        QCOMPARE(Transition::eased(shape, 0.0), 0.0);
        QCOMPARE(Transition::eased(shape, 0.25), quarter);
        QCOMPARE(Transition::eased(shape, 1.0), 1.0);
        QCOMPARE(Transition::eased(shape, 2.0), 1.0);
    }
};

QTEST_MAIN(TestTransition)
#include "tst_Transition.moc"
