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
        time += 1.0 / mascot.framesPerSecond();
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

    // A second of the frame clock at 24 ticks: the status bar's small figure, whose breathing
    // moves less than a tenth of a pixel a tick, is drawn every other tick; a large one on each.
    void smallFiguresMoveAtHalfTheRate_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("frames");
        QTest::newRow("status bar") << 30 << 12;
        QTest::newRow("empty list") << 88 << 24;
    }
    void smallFiguresMoveAtHalfTheRate()
    {
        QFETCH(int, size);
        QFETCH(int, frames);
        double time = 100;
        FrameTicker &ticker = FrameTicker::shared();
        ticker.setTimeSource([&time] { return time; });
        MascotView mascot(SessionState::listening, -60.0f, false, size);
        mascot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mascot));
        QCoreApplication::processEvents();
        PaintCount count;
        mascot.installEventFilter(&count);
        for (int tick = 0; tick < 24; ++tick) {
            time += 1.0 / 24;
            ticker.tick();
            QCoreApplication::processEvents();
        }
        // On a busy machine the window's first paint may still come during the second.
        QVERIFY2(count.paints == frames || count.paints == frames + 1, qPrintable(QString::number(count.paints)));
        ticker.setTimeSource({});
    }

    // On its own backdrop the figure covers its square: the views behind it are not painted for
    // its frames, and the square shows the backdrop where the figure is not.
    void backdropMakesItOpaque()
    {
        QWidget parent;
        parent.resize(60, 60);
        auto *mascot = new MascotView(SessionState::listening, -60.0f, true, 30, &parent);
        QVERIFY(!mascot->testAttribute(Qt::WA_OpaquePaintEvent));
        mascot->setBackdrop(Palette::Role::canvas);
        QVERIFY(mascot->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage image = mascot->grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), Palette::color(Palette::Role::canvas));
    }
};

QTEST_MAIN(TestMascotView)
#include "tst_MascotView.moc"
