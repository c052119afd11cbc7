#include "Support/HelperProcess.h"
#include "UI/AppFakes.h"
#include "UI/MainWindow.h"
#include "UI/MenuBarContent.h"
#include "UI/MenuBarIcon.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace fakes;

namespace {

const QString noTrayLine = QStringLiteral("⚠️ 桌面没有系统托盘，菜单栏图标暂不显示；请从主窗口使用闻澜");

// A tray host on this test's X display.
class TrayHost {
public:
    bool start()
    {
        return m_process.start(QStringLiteral("trayer"),
                               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    }

private:
    HelperProcess m_process;
};

} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

private slots:
    // Without a tray host first: the display has none until a test starts one.
    void withoutATrayTheWindowIsTheWayIn()
    {
        QVERIFY(!MenuBarIcon::trayAvailable());
        const QStringList before = logLines();
        AppRig a;
        QCOMPARE(logSince(before).count(noTrayLine), 1);
        a.app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&a.app->mainWindow()));
        QCOMPARE(a.app->mainWindow().windowTitle(), QStringLiteral("闻澜"));
        QCOMPARE(a.app->mainWindow().objectName(), QStringLiteral("main"));
        QCOMPARE(a.app->mainWindow().size(), QSize(520, 640));

        // Closing the only way in quits.
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);
        a.app->mainWindow().close();
        QTRY_COMPARE(ready.size(), 1);
    }

    void iconDocksInATrayHost()
    {
        TrayHost host;
        QVERIFY(host.start());
        QTRY_VERIFY_WITH_TIMEOUT(MenuBarIcon::trayAvailable(), 10000);

        const QStringList before = logLines();
        AppRig a;
        QVERIFY(!logSince(before).contains(noTrayLine));
        QSystemTrayIcon *tray = a.app->menuBarIcon().trayIcon();
        QVERIFY(tray->isVisible());
        QCOMPARE(tray->contextMenu(), &a.app->menuBarContent());
        // Docked: the host gave the icon its place.
        QTRY_VERIFY_WITH_TIMEOUT(!tray->geometry().isEmpty(), 10000);

        // With a tray, closing the main window only hides it.
        a.app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&a.app->mainWindow()));
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);
        a.app->mainWindow().close();
        QTRY_VERIFY(!a.app->mainWindow().isVisible());
        QTest::qWait(100);
        QVERIFY(ready.isEmpty());
        QVERIFY(!a.app->quitRequested());
    }

    void iconDocksWhenATrayStartsLater()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!MenuBarIcon::trayAvailable(), 10000);
        AppRig a;
        QSystemTrayIcon *tray = a.app->menuBarIcon().trayIcon();
        TrayHost host;
        QVERIFY(host.start());
        QTRY_VERIFY_WITH_TIMEOUT(!tray->geometry().isEmpty(), 10000);
    }
};

int main(int argc, char *argv[])
{
    // The plain X tray protocol only: a desktop's status-notifier service on the
    // session bus would stand in for the tray host these tests start and stop.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vornalis-test-bus");
    QApplication application(argc, argv);
    TestTrayIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TrayIcon.moc"
