/*
 * Checks that X11PlatformChoice::platformFor returns "xcb" only when no platform was requested and
 * an X display is set. In every other row it returns an empty value, which leaves the user's or
 * Qt's own choice in place. Each row gives the requested platform and the display value, as byte
 * arrays.
 */
#include "Platform/Desktop/X11PlatformChoice.h"

#include <QTest>

class TestX11PlatformChoice : public QObject {
    Q_OBJECT

private slots:
    void choosesXcbOnlyWhenNothingWasChosenAndXIsThere_data()
    {
        QTest::addColumn<QByteArray>("requested");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Wayland session with XWayland") << QByteArray() << QByteArray(":0") << QByteArray("xcb");
        // Any requested platform, even with a display, gives an empty result.
        QTest::newRow("the user's choice stays") << QByteArray("wayland") << QByteArray(":0") << QByteArray();
        QTest::newRow("offscreen stays") << QByteArray("offscreen") << QByteArray(":1") << QByteArray();
        // Without a display value nothing is chosen, even when no platform was requested.
        QTest::newRow("no X display: Qt decides") << QByteArray() << QByteArray() << QByteArray();
    }
    void choosesXcbOnlyWhenNothingWasChosenAndXIsThere()
    {
        QFETCH(QByteArray, requested);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, expected);
        QCOMPARE(X11PlatformChoice::platformFor(requested, display), expected);
    }
};

QTEST_GUILESS_MAIN(TestX11PlatformChoice)
#include "tst_X11PlatformChoice.moc"
