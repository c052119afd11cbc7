// The subtitle strip as a real window under a window manager (openbox, started
// here): above the others, on every workspace, never taking the focus from the
// main window.

#include "Support/WindowManager.h"
#include "UI/AppFakes.h"
#include "UI/Live/TranscriptList.h"
#include "UI/MainWindow.h"
#include "UI/Overlay/OverlayButton.h"
#include "UI/Overlay/OverlayView.h"
#include "UI/Overlay/StripLabel.h"
#include "UI/Overlay/WidgetOverlayWindowController.h"

#include "UI/GalleryShots.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace fakes;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

QString windowProperty(WId window, const char *name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QLatin1String(name)});
}

struct StripAppRig : AppRig {
    StripAppRig()
        : AppRig(false, [this](SessionServices &s) {
            s.makeOverlay = [this] { return std::make_unique<WidgetOverlayWindowController>(rig.settings); };
        })
    {
        rig.settings.setOnboardingVersion(2);
    }
    WidgetOverlayWindowController &strip()
    {
        return *static_cast<WidgetOverlayWindowController *>(controller().overlay());
    }
};

} // namespace

class TestOverlayWindow : public QObject {
    Q_OBJECT

    WindowManager m_manager;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            QSKIP("openbox is not installed (scripts/setup installs it)");
        QVERIFY(m_manager.start());
    }

    void stripStaysAboveWithoutTakingFocus()
    {
        StripAppRig a;
        MainWindow &main = a.app->mainWindow();
        a.app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const QString mainId = QString::number(main.winId());
        QTRY_COMPARE(activeWindow(), mainId);

        a.listen(AudioSource::both);
        a.controller().setOverlayVisible(true);
        QWidget *panel = a.strip().panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->windowFlags() & WidgetOverlayWindowController::panelFlags,
                 WidgetOverlayWindowController::panelFlags);

        // What the window manager made of it: above, on every desktop (openbox
        // keeps that in _NET_WM_DESKTOP rather than a sticky state), out of the
        // task bar, no input focus.
        QTRY_VERIFY(windowProperty(panel->winId(), "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")));
        const QString state = windowProperty(panel->winId(), "_NET_WM_STATE");
        QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(state));
        QCOMPARE(windowProperty(panel->winId(), "_NET_WM_DESKTOP"),
                 QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295"));
        QVERIFY(
            windowProperty(panel->winId(), "WM_HINTS").contains(QLatin1String("accepts input or input focus: False")));

        // Showing it left the focus where it was.
        QTest::qWait(300);
        QCOMPARE(activeWindow(), mainId);
        QCOMPARE(QGuiApplication::focusWindow(), main.windowHandle());

        // Its lines follow the store; the main window's list shows the same.
        Segment s;
        s.english = QStringLiteral("The newest line is shown on the strip.");
        s.chinese = QStringLiteral("最新的一句显示在字幕条上。");
        a.controller().store()->appendSegment(s);
        OverlayView *view = a.strip().view();
        QCOMPARE(view->latestChinese()->text(), *s.chinese);
        QCOMPARE(view->latestEnglish()->text(), s.english);

        // The pointer over it shows the controls; a click pauses without activating
        // the strip.
        const QPoint centre = panel->mapToGlobal(panel->rect().center());
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(view->hovering());
        OverlayButton *pause = view->button(QStringLiteral("pause.fill"));
        QVERIFY(pause && pause->isVisible());
        const QPoint onPause = pause->mapToGlobal(pause->rect().center());
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(onPause.x()),
                                        QString::number(onPause.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_COMPARE(a.controller().state(), SessionState::paused);
        QTest::qWait(300);
        QCOMPARE(activeWindow(), mainId);

        // A picture of the strip over the main window, for people to look at.
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
        QTRY_VERIFY(!view->hovering());
        main.move(panel->x() + 300, panel->y() - 420);
        QTest::qWait(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(shot.save(gallery::folder() + QStringLiteral("/overlay-over-window.png")));
        // The strip's dark body is on top where it overlaps the main window.
        const QPoint inside = panel->geometry().topLeft() + QPoint(700, 110);
        QVERIFY(main.geometry().contains(inside));
        QVERIFY(qGray(shot.pixel(inside)) < 80);

        auto stop = a.controller().stop();
        Rig::pump();
    }

    void draggedAndClosedByItsControls()
    {
        StripAppRig a;
        MainWindow &main = a.app->mainWindow();
        a.app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        a.controller().setOverlayVisible(true);
        QWidget *panel = a.strip().panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        OverlayView *view = a.strip().view();
        const auto click = [](QWidget *widget) {
            const QPoint at = widget->mapToGlobal(widget->rect().center());
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        };

        // Dragged by its background through the window manager.
        const QPoint before = panel->pos();
        const QPoint grip = panel->mapToGlobal(QPoint(60, panel->height() / 2));
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(grip.x()),
                                        QString::number(grip.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 5; ++step) {
            QTest::qWait(50);
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(grip.x() - 20 * step),
                                            QString::number(grip.y() - 30 * step)});
        }
        run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_COMPARE(panel->pos(), before + QPoint(-100, -150));

        // Another window has the focus: the main-window control brings the main window forward.
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(300, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId())});
        QTRY_COMPARE(activeWindow(), QString::number(other.winId()));
        const QPoint centre = panel->mapToGlobal(panel->rect().center());
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(view->hovering());
        click(view->button(QStringLiteral("macwindow")));
        QTRY_COMPARE(activeWindow(), QString::number(main.winId()));

        // Its own close control hides it through the controller.
        click(view->button(QStringLiteral("xmark")));
        QTRY_VERIFY(!a.controller().overlayVisible());
        QVERIFY(!a.strip().panel());
    }
};

QTEST_MAIN(TestOverlayWindow)
#include "tst_OverlayWindow.moc"
