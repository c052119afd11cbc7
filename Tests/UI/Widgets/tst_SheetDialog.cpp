#include "UI/Widgets/SheetDialog.h"
#include "UI/Widgets/WindowPlacement.h"

#include <QtTest>

// Where a sheet opens: centred over its window on every opening, kept on the screen.
class TestSheetDialog : public QObject {
    Q_OBJECT

private slots:
    void centredOver_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("placed");
        const QRect window(360, 232, 520, 640);
        QTest::newRow("centred") << QSize(400, 300) << window << QRect(420, 402, 400, 300);
        QTest::newRow("taller than the window: above and below it alike")
            << QSize(560, 600) << window << QRect(340, 252, 560, 600);
        QTest::newRow("held inside the screen's right edge")
            << QSize(400, 300) << QRect(1700, 200, 400, 300) << QRect(1520, 200, 400, 300);
        QTest::newRow("its title bar's room kept at the top")
            << QSize(400, 300) << QRect(100, 0, 400, 100) << QRect(100, 40, 400, 300);
    }
    void centredOver()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, over);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::centredOver(size, over, QRect(0, 0, 1920, 1040)), placed);
    }

    // Opened, closed and opened again over a window that moved meanwhile: centred each time.
    // While open it follows its window: opened before the window manager had framed the window
    // (a first launch), it stood a title bar too high once the window moved down under its frame.
    void opensCentredAndFollowsItsWindow()
    {
        QWidget window;
        window.setGeometry(60, 80, 620, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SheetDialog sheet(QStringLiteral("词库"), QSize(400, 300), &window);
        for (const QPoint &place : {QPoint(60, 80), QPoint(120, 60)}) {
            window.move(place);
            sheet.open();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QCOMPARE(sheet.geometry().center(), window.geometry().center());
            window.move(place + QPoint(0, 24));
            QTRY_COMPARE(sheet.geometry().center(), window.geometry().center());
            sheet.reject();
        }
        // A closed sheet stays where it was.
        const QRect closed = sheet.geometry();
        window.move(200, 150);
        QCoreApplication::processEvents();
        QCOMPARE(sheet.geometry(), closed);
    }

    // Dragged away from the centre, it keeps that place beside its window as the window moves
    // or grows, instead of snapping back; opened again, it is centred again.
    void aDraggedSheetKeepsItsPlaceBesideItsWindow()
    {
        QWidget window;
        window.setGeometry(150, 150, 500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SheetDialog sheet(QStringLiteral("历史"), QSize(240, 160), &window);
        sheet.open();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QPoint dragged(60, -40);
        sheet.move(sheet.pos() + dragged);
        QTRY_COMPARE(sheet.geometry().center(), window.geometry().center() + dragged);
        window.move(window.pos() + QPoint(-40, 30));
        QTRY_COMPARE(window.geometry().topLeft(), QPoint(110, 180));
        QCoreApplication::processEvents();
        QCOMPARE(sheet.geometry().center(), window.geometry().center() + dragged);
        window.resize(560, 420);
        QTRY_COMPARE(sheet.geometry().center(), window.geometry().center() + dragged);
        sheet.reject();
        sheet.open();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.geometry().center(), window.geometry().center());
        window.move(window.pos() + QPoint(0, 24));
        QTRY_COMPARE(sheet.geometry().center(), window.geometry().center());
    }
};

QTEST_MAIN(TestSheetDialog)
#include "tst_SheetDialog.moc"
