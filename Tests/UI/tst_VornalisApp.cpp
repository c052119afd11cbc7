/*
 * Qt Test cases that drive the whole app through an AppRig of fakes and check what the user sees:
 * tray menu lines, icon symbols, notices and the help and application menus. Each case builds its
 * own AppRig, triggers a menu action, calls Rig::pump so queued work runs, and then reads the
 * controller, the fake desktop or the visible top-level windows. The helpers flatten a QMenu into
 * plain strings, so one QCOMPARE covers a whole menu, including which items are disabled. The quit
 * cases use a QSignalSpy on quitReady and the rig's fake clock to check when the app lets the
 * process end.
 */
#include "App/FeedbackComposer.h"
#include "Platform/Update/Updater.h"
#include "Support/SmallFileSystem.h"
#include "UI/AccessibleTree.h"
#include "UI/AppCommands.h"
#include "UI/AppFakes.h"
#include "UI/MainWindow.h"
#include "UI/MenuBarContent.h"
#include "UI/MenuBarIcon.h"
#include "UI/VornalisApp.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

// The menu as lines: "-" for a divider, "✗ " before a disabled item, " ▸" after a submenu and
// " [..]" for the shortcut shown beside an item.
QStringList describe(const QMenu &menu)
{
    // The order of the marks matters: the shortcut goes first, then the submenu arrow, then the
    // disabled prefix. A disabled submenu therefore reads "✗ 场景 ▸", as the scenesOff list expects.
    QStringList lines;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        // An action's text holds its label and shortcut split by a tab. For example,
        // "开始聆听\tSuper+Alt+L" becomes "开始聆听 [Super+Alt+L]", and text with no tab gives an empty
        // shortcut.
        QString line = action->text().section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = action->text().section(QLatin1Char('\t'), 1);
        if (!shortcut.isEmpty())
            line += QStringLiteral(" [") + shortcut + QLatin1Char(']');
        if (action->menu())
            line += QStringLiteral(" ▸");
        if (!action->isEnabled())
            line = QStringLiteral("✗ ") + line;
        lines << line;
    }
    return lines;
}

// Matches only the label before the tab, so callers pass "暂停" and not its shortcut. It returns the
// first match, or nullptr when no action has that label.
QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    }
    return nullptr;
}

// The visible windows with this title.
QList<QWidget *> shownWindows(const QString &title)
{
    QList<QWidget *> windows;
    // topLevelWidgets also lists hidden windows, so only visible ones are kept. A notice that was
    // closed earlier is not counted.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            windows << window;
    }
    return windows;
}

QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    // findChildren searches all descendants, not just direct children. The order of the texts
    // follows the order of the widget tree.
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The tray menu's shared ending. Index 1 is the scenes submenu, which the state tests swap for its
// disabled form.
const QStringList tail = {"-", "场景 ▸", "打开悬浮字幕条", "打开主窗口", "-", "使用指南", "反馈问题…", "-", "退出闻澜"};

} // namespace

class TestVornalisApp : public QObject {
    Q_OBJECT

private slots:
    void menuFollowsTheState()
    {
        AppRig a;
        SessionController &c = a.controller();
        const MenuBarContent &menu = a.app->menuBarContent();
        const MenuBarIcon &icon = a.app->menuBarIcon();

        QCOMPARE(describe(menu), QStringList({"✗ 空闲 · Super+Alt+L 开始", "-", "开始聆听 [Super+Alt+L]"}) + tail);
        QCOMPARE(icon.symbol(), QStringLiteral("waveform"));

        // Preparing: "准备中…" twice, no source line, no scenes.
        Latch latch;
        // The latch holds the fake gate's preparation, so the controller stays in preparing until
        // latch.open() is called further down.
        a.rig.gate->prepareLatch = &latch;
        c.startTapped();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::preparing);
        // Scenes can be picked only while idle, so from preparing onward the expected tail has
        // entry 1 disabled.
        QStringList scenesOff = tail;
        scenesOff[1] = QStringLiteral("✗ 场景 ▸");
        QCOMPARE(describe(menu), QStringList({"✗ 准备中…", "-", "✗ 准备中…"}) + scenesOff);
        QCOMPARE(icon.symbol(), QStringLiteral("hourglass.circle"));

        latch.open();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        a.finalLine(QStringLiteral("Hello there."));
        c.setStatusMessage(QStringLiteral("正在听电脑的声音"));
        // While listening, the status line joins the controller's message with the count of final
        // lines: one line gives "· 1 句".
        QCOMPARE(describe(menu),
                 QStringList({"✗ 正在听电脑的声音 · 1 句", "-", "暂停 [Super+Alt+L]", "结束", "✗ 音源：同时听"})
                     + scenesOff);
        QCOMPARE(icon.symbol(), QStringLiteral("waveform.circle.fill"));

        item(menu, QStringLiteral("暂停"))->trigger();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::paused);
        QCOMPARE(describe(menu),
                 QStringList({"✗ 已暂停 · Super+Alt+L 继续", "-", "继续 [Super+Alt+L]", "结束", "✗ 音源：同时听"})
                     + scenesOff);
        QCOMPARE(icon.symbol(), QStringLiteral("pause.circle.fill"));

        item(menu, QStringLiteral("继续"))->trigger();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        item(menu, QStringLiteral("结束"))->trigger();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::idle);
        // Only the first three lines are compared after the session ends, so the scenes entry in
        // the tail is not checked here.
        QCOMPARE(describe(menu).mid(0, 3), QStringList({"✗ 空闲 · Super+Alt+L 开始", "-", "开始聆听 [Super+Alt+L]"}));
    }

    void standbyShowsInTheIconAndTheStatusLine()
    {
        AppRig a;
        SessionController &c = a.controller();
        a.listen(AudioSource::microphone);
        a.finalLine(QStringLiteral("One."));
        a.finalLine(QStringLiteral("Two."));
        // No more audio is fed, and 4.5 seconds on the fake clock is enough for the controller to
        // report standby. In standby the count reads "已记 2 句" instead of "2 句".
        a.rig.clock.advance(4.5);
        QVERIFY(c.standby());
        QCOMPARE(a.app->menuBarContent().statusAction()->text(), QStringLiteral("低功耗待命 · 已记 2 句"));
        QCOMPARE(a.app->menuBarIcon().symbol(), QStringLiteral("waveform.circle"));

        // Voice returns.
        a.rig.clock.advance(10.0);
        // Two microphone frames at -40 are fed before the check that standby has ended.
        a.feed(AudioChannel::mic, -40);
        a.feed(AudioChannel::mic, -40);
        QVERIFY(!c.standby());
        QCOMPARE(a.app->menuBarContent().statusAction()->text(), c.statusMessage() + QStringLiteral(" · 2 句"));
        QCOMPARE(a.app->menuBarIcon().symbol(), QStringLiteral("waveform.circle.fill"));
    }

    void menuItemsActOnTheController()
    {
        AppRig a;
        SessionController &c = a.controller();
        const MenuBarContent &menu = a.app->menuBarContent();
        MainWindow &window = a.app->mainWindow();
        QVERIFY(!window.isVisible());
        // The onboarding was closed once already: it does not come first.
        a.rig.settings.setOnboardingVersion(2);

        // Scenes, only while idle.
        QMenu *scenes = item(menu, QStringLiteral("场景"))->menu();
        QStringList titles;
        // The expected scene list is built from allScenePresets in order, so the submenu must list
        // the presets in that same order, each with an icon.
        for (ScenePreset preset : allScenePresets)
            titles << ::title(preset);
        QCOMPARE(describe(*scenes), titles);
        for (QAction *scene : scenes->actions())
            QVERIFY(!scene->icon().isNull());
        item(*scenes, ::title(ScenePreset::conversation))->trigger();
        QCOMPARE(c.source(), ::source(ScenePreset::conversation));

        // The subtitle strip toggles from what it is now.
        item(menu, QStringLiteral("打开悬浮字幕条"))->trigger();
        QVERIFY(c.overlayVisible());
        // Pumping lets the menu relabel the strip item, so the second trigger finds it under its
        // new label "关闭悬浮字幕条".
        Rig::pump();
        item(menu, QStringLiteral("关闭悬浮字幕条"))->trigger();
        QVERIFY(!c.overlayVisible());
        Rig::pump();

        // Feedback opens no window.
        item(menu, QStringLiteral("反馈问题…"))->trigger();
        // Feedback reveals the saved report once and makes one open request on the fake desktop.
        QCOMPARE(a.desktop.revealed, QStringList{FeedbackComposer::reportPath()});
        QCOMPARE(a.desktop.opened.size(), 1);
        QFile report(FeedbackComposer::reportPath());
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The controller's report (its log tail has moved on since).
        const QString head = c.diagnosticsReport().section(QLatin1Char('\n'), 0, 5);
        QVERIFY(QString::fromUtf8(report.readAll()).startsWith(head));
        QVERIFY(!window.isVisible());

        // The guide opens the main window first, then its sheet.
        item(menu, QStringLiteral("使用指南"))->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(c.showHelp());
        QVERIFY(window.sheet());
        QCOMPARE(window.sheet()->windowTitle(), QStringLiteral("使用指南"));
        // The guide is a window-modal sheet on the main window; accepting it is what clears
        // showHelp.
        QCOMPARE(window.sheet()->windowModality(), Qt::WindowModal);
        // Closing the sheet clears the flag.
        window.sheet()->accept();
        QVERIFY(!c.showHelp());
    }

    // Without a file manager and a mail program, feedback says so in one notice, with the
    // report's path and the address to copy.
    void feedbackWithoutFileManagerOrMailSaysWhereTheReportIs()
    {
        AppRig a;
        a.rig.settings.setOnboardingVersion(2);
        // Both desktop calls fail, so this case expects a single combined notice and not one
        // notice per failure.
        a.desktop.revealFails = true;
        a.desktop.openFails = true;
        item(a.app->menuBarContent(), QStringLiteral("反馈问题…"))->trigger();
        Rig::pump();
        const QList<QWidget *> notices = shownWindows(QStringLiteral("没有找到需要的程序"));
        QCOMPARE(notices.size(), 1);
        QStringList fields;
        for (const QLineEdit *field : notices.first()->findChildren<QLineEdit *>())
            fields << field->text();
        // The fields appear in widget-tree order: first the report path in native separators, then
        // the support address.
        QCOMPARE(fields, (QStringList{QDir::toNativeSeparators(FeedbackComposer::reportPath()),
                                      FeedbackComposer::supportAddress()}));
        const QStringList said = labelTexts(*notices.first());
        QVERIFY(said.join(u' ').contains(QStringLiteral("文件管理器")));
        QVERIFY(said.join(u' ').contains(QStringLiteral("邮件程序")));
        // A screen reader reads each field and its button by what it holds, not two buttons 复制.
        QCOMPARE(accessibleTree::unnamedTabStops(notices.first()), QStringList());
        QStringList names;
        for (QWidget *control : notices.first()->findChildren<QWidget *>()) {
            // Collects the names of the line edits and the copy buttons in tree order. Each field
            // comes just before its own button.
            if (qobject_cast<QLineEdit *>(control) || control->objectName() == QLatin1String("copyButton"))
                names << accessibleTree::of(control)->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"文件位置", "复制文件位置", "邮件地址", "复制邮件地址"}));
        // findChild returns the first copyButton, which is the one beside the path field, so the
        // clipboard must then hold the path.
        notices.first()->findChild<QPushButton *>(QStringLiteral("copyButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(FeedbackComposer::reportPath()));
        notices.first()->close();
    }

    // A report that cannot be written for a full disk is said in a notice of its own, with the
    // reason and the path; the old report stays whole, nothing is shown, the draft still opens.
    void feedbackOnAFullDiskSaysTheReportWasNotSaved()
    {
        SmallFileSystem disk;
        // The case is skipped when the small filesystem cannot be mounted.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        AppRig a;
        a.rig.settings.setOnboardingVersion(2);
        // XDG_RUNTIME_DIR is pointed at the small disk, which moves reportPath there; the next
        // line checks that it did.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(disk.path()));
        const QString path = FeedbackComposer::reportPath();
        QCOMPARE(QFileInfo(path).absolutePath(), disk.path());
        const QString name = QFileInfo(path).fileName();
        // The returned bytes are the file's content before feedback runs. The check after the
        // trigger compares against them to show the failed write left the file unchanged.
        const QByteArray old = disk.fullAround(name);
        QVERIFY(!old.isEmpty());

        item(a.app->menuBarContent(), QStringLiteral("反馈问题…"))->trigger();
        Rig::pump();
        // Nothing was saved, so nothing is revealed, yet the draft still opens once.
        QVERIFY(a.desktop.revealed.isEmpty());
        QCOMPARE(a.desktop.opened.size(), 1);
        QCOMPARE(disk.read(name), old);
        const QList<QWidget *> notices = shownWindows(QStringLiteral("文件没有保存"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(labelTexts(*notices.first()),
                 QStringList{QStringLiteral("诊断报告未能保存：磁盘已满。原有的同名文件没有改动。")});
        QCOMPARE(notices.first()->findChild<QLineEdit *>()->text(), QDir::toNativeSeparators(path));
        notices.first()->close();
    }

    void helpMenuSetsFlagsWithoutRaisingTheWindow()
    {
        AppRig a;
        SessionController &c = a.controller();
        QMenu *help = a.app->commands().helpMenu();
        QCOMPARE(describe(*help), QStringList({"新手引导…", "使用指南", "隐私政策", "-", "反馈问题…"}));

        item(*help, QStringLiteral("使用指南"))->trigger();
        QVERIFY(c.showHelp());
        QVERIFY(!a.app->mainWindow().isVisible());
        item(*help, QStringLiteral("隐私政策"))->trigger();
        QVERIFY(c.showPrivacy());

        // The onboarding always opens at its first page.
        c.setOnboardingPage(2);
        item(*help, QStringLiteral("新手引导…"))->trigger();
        QCOMPARE(c.onboardingPage(), 0);
        QVERIFY(c.showOnboarding());

        // From the help menu, feedback reveals the report without showing the main window.
        item(*help, QStringLiteral("反馈问题…"))->trigger();
        QCOMPARE(a.desktop.revealed.size(), 1);
        QVERIFY(!a.app->mainWindow().isVisible());
    }

    void updateCheckOnlyWithAnUpdater_data()
    {
        QTest::addColumn<bool>("withUpdater");
        QTest::addColumn<QStringList>("applicationMenu");
        // The application menu has "检查更新…" only when an updater exists; the rows differ by that
        // one entry.
        QTest::newRow("updates off") << false << QStringList({"关于闻澜", "-", "设置…", "-", "退出闻澜"});
        QTest::newRow("updates on") << true << QStringList({"关于闻澜", "检查更新…", "-", "设置…", "-", "退出闻澜"});
    }
    void updateCheckOnlyWithAnUpdater()
    {
        QFETCH(bool, withUpdater);
        QFETCH(QStringList, applicationMenu);
        AppRig a(withUpdater);
        QCOMPARE(a.updates->updater() != nullptr, withUpdater);
        QCOMPARE(describe(*a.app->commands().applicationMenu()), applicationMenu);
        if (withUpdater) {
            QSignalSpy finished(a.updates->updater(), &Updater::checkFinished);
            // A check started at launch may still be running. The case waits for it and clears the
            // spy, so only the manual check is counted.
            if (a.updates->updater()->isChecking())
                QVERIFY(finished.wait(20000)); // the launch check
            finished.clear();
            item(*a.app->commands().applicationMenu(), QStringLiteral("检查更新…"))->trigger();
            // The manual check either is still running or has already finished.
            QVERIFY(a.updates->updater()->isChecking() || !finished.isEmpty());
            // It waits up to 20 seconds, unless checkFinished has already been emitted.
            QVERIFY(!finished.isEmpty() || finished.wait(20000));
        }
    }

    void quitWhileListeningSavesTheConversation()
    {
        AppRig a;
        SessionController &c = a.controller();
        a.listen(AudioSource::both);
        a.finalLine(QStringLiteral("Keep this line."));
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);

        item(a.app->menuBarContent(), QStringLiteral("退出闻澜"))->trigger();
        // quitReady is not emitted during the trigger, because the session is saved first and the
        // signal only comes later.
        QVERIFY(ready.isEmpty()); // not before the conversation is saved
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(c.state(), SessionState::idle);
        const QList<SessionRecord> records = c.history()->records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).segments.size(), 1);
        QCOMPARE(records.at(0).segments.at(0).english, QStringLiteral("Keep this line."));
        QVERIFY(!records.at(0).inProgress.value_or(false));
        // Exactly one session file lands under the data root's sessions folder.
        QCOMPARE(QDir(a.rig.environment.dataRoot() + QStringLiteral("/sessions")).entryList(QDir::Files).size(), 1);
        QVERIFY(!a.app->quitTimedOut()); // an orderly end gets no deadline

        // Asking again changes nothing.
        a.app->requestQuit();
        Rig::pump();
        QCOMPARE(ready.size(), 1);
    }

    void quitWhileIdleEndsAtOnce()
    {
        AppRig a;
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);
        a.app->requestQuit();
        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(a.controller().history()->records().isEmpty());
    }

    void quitDoesNotWaitForeverForAStuckStop()
    {
        AppRig a;
        Latch never;
        // Each transcriber gets a stop latch that is never opened, so ending the session hangs.
        a.rig.prepareTranscriber = [&never](Transcriber &t, int) { t.stopLatch = &never; };
        a.listen(AudioSource::microphone);
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);
        // A snapshot of the log, so logSince sees only the lines added by the quit.
        const QStringList before = logLines();
        a.app->requestQuit();
        Rig::pump();
        QVERIFY(ready.isEmpty());
        // Half a second before quitStopLimit the app is still waiting. The next 0.5 seconds
        // reaches the limit, and only then does quitReady come.
        a.rig.clock.advance(VornalisApp::quitStopLimit - 0.5);
        Rig::pump();
        QVERIFY(ready.isEmpty());
        a.rig.clock.advance(0.5);
        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(logSince(before).contains(QStringLiteral("⚠️ 结束会话超时，直接退出")));
        // The process gets a deadline for its end: what held the stop may hold the exit too.
        QVERIFY(a.app->quitTimedOut());
        // Opening the latch afterwards lets the held stop finish inside the test.
        never.open();
        Rig::pump();
    }

    void closingTheWindowWithoutATrayQuits()
    {
        // The offscreen platform has no tray: the window is the only way in, so closing it quits.
        QVERIFY(!MenuBarIcon::trayAvailable());
        AppRig a;
        QSignalSpy ready(a.app.get(), &VornalisApp::quitReady);
        // The window is opened and then closed; with no tray, closing it alone must lead to
        // quitReady.
        a.app->openMainWindow();
        a.app->mainWindow().close();
        QTRY_COMPARE(ready.size(), 1);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test case.
QTEST_MAIN(TestVornalisApp)
#include "tst_VornalisApp.moc"
