#include "App/HotKey.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/X11Display.h"
#include "Platform/Desktop/X11KeyGrab.h"

#include <QProcess>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace {

constexpr quint32 kKeyL = 37;
constexpr quint32 kSuperAlt = 2304;
constexpr std::uint16_t kSuperAltMask = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;

// Another program on the same display.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grab(std::uint16_t modifiers)
    {
        const auto keycode = X11Display::current()->keycodeOf(XK_l);
        auto cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

QString lastLogLine()
{
    return DiagnosticsLog::shared().recentLines(1).value(0);
}

} // namespace

class TestHotKeyX11 : public QObject {
    Q_OBJECT

    int m_presses = 0;
    bool m_offMainThread = false;

    std::unique_ptr<HotKey> makeHotKey()
    {
        return HotKey::create(kKeyL, kSuperAlt, [this] {
            ++m_presses;
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                m_offMainThread = true;
        });
    }

    // Presses the shortcut once more and waits for it: every call posted before
    // it has run by then, so the count is final without waiting for time to pass.
    void settle(int expectedBefore)
    {
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l")});
        QTRY_VERIFY(m_presses > expectedBefore);
        QCOMPARE(m_presses, expectedBefore + 1);
        m_presses = 0;
    }

private slots:
    void initTestCase() { QVERIFY2(X11Display::current().has_value(), "needs an X display"); }

    void init()
    {
        m_presses = 0;
        m_offMainThread = false;
    }

    void eachPressRunsOnceOnTheMainThread_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << QString();
        QTest::newRow("NumLock") << QStringLiteral("Num_Lock");
        QTest::newRow("CapsLock") << QStringLiteral("Caps_Lock");
    }

    void eachPressRunsOnceOnTheMainThread()
    {
        QFETCH(QString, lock);
        auto hotKey = makeHotKey();
        QVERIFY(hotKey);
        QCOMPARE(lastLogLine().section(QLatin1Char(']'), 1).trimmed(), QStringLiteral("全局快捷键已注册 Super+Alt+L"));

        if (!lock.isEmpty())
            xdotool({QStringLiteral("key"), lock});
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l")});
        QTRY_COMPARE(m_presses, 1);
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l"), QStringLiteral("super+alt+l")});
        QTRY_COMPARE(m_presses, 3);
        if (!lock.isEmpty())
            xdotool({QStringLiteral("key"), lock});
        QVERIFY(!m_offMainThread);
    }

    // The grab reports the keys after its first press to the application's own window when that
    // has the keyboard focus: the release there still ends the press.
    void eachPressCountsWhileAWindowOfTheApplicationHasTheFocus()
    {
        auto hotKey = makeHotKey();
        QVERIFY(hotKey);
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId())});
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l")});
        QTRY_COMPARE(m_presses, 1);
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l")});
        QTRY_COMPARE(m_presses, 2);
    }

    void otherKeysDoNotCount()
    {
        auto hotKey = makeHotKey();
        QVERIFY(hotKey);
        xdotool({QStringLiteral("key"), QStringLiteral("super+l"), QStringLiteral("alt+l"),
                 QStringLiteral("ctrl+super+alt+l"), QStringLiteral("l")});
        settle(0);
    }

    void holdingCountsOnce_data()
    {
        QTest::addColumn<bool>("detectable");
        // By default the server repeats a held key as release and press pairs with
        // equal times.
        QTest::newRow("release and press pairs") << false;
        // A client with detectable auto-repeat gets presses without releases
        // instead.
        QTest::newRow("presses without release") << true;
    }

    void holdingCountsOnce()
    {
        QFETCH(bool, detectable);
        Display *display = X11Display::current()->display;
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, detectable ? True : False, &supported);
        XFlush(display);
        if (detectable && !supported)
            QSKIP("the X server has no detectable auto-repeat");

        auto hotKey = makeHotKey();
        QVERIFY(hotKey);
        // Held long enough for the server's auto-repeat to start.
        xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt+l"), QStringLiteral("sleep"),
                 QStringLiteral("1.2"), QStringLiteral("keyup"), QStringLiteral("super+alt+l")});
        QTRY_VERIFY(m_presses >= 1);
        settle(1);

        XkbSetDetectableAutoRepeat(display, False, nullptr);
        XFlush(display);
    }

    void refusedGrabFailsAndLeavesNothing()
    {
        OtherClient other;
        // The other program holds only the CapsLock variant, so ours gets the
        // others first.
        QVERIFY(other.grab(kSuperAltMask | XCB_MOD_MASK_LOCK));

        QVERIFY(!makeHotKey());
        const QString line = lastLogLine();
        QVERIFY2(line.contains(QStringLiteral("⚠️")) && line.contains(QStringLiteral("已被其他程序占用")),
                 qPrintable(line));

        // What was granted before the refusal was released again.
        QVERIFY(other.grab(kSuperAltMask));
        QVERIFY(other.grab(kSuperAltMask | XCB_MOD_MASK_2));
    }

    void destructionReleasesEveryVariant()
    {
        makeHotKey().reset();
        OtherClient other;
        for (std::uint16_t variant : X11KeyGrab::lockVariants)
            QVERIFY(other.grab(kSuperAltMask | variant));
    }

    void replacedHotKeyCountsOnce()
    {
        auto hotKey = makeHotKey();
        QVERIFY(hotKey);
        xdotool({QStringLiteral("key"), QStringLiteral("super+alt+l")});
        QTRY_COMPARE(m_presses, 1);
        hotKey.reset();
        // The old handler is gone with it: the new one alone counts.
        auto again = makeHotKey();
        QVERIFY(again);
        settle(1);
    }
};

QTEST_MAIN(TestHotKeyX11)
#include "tst_HotKey.moc"
