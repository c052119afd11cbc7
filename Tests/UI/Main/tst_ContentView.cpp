// The main window's content on the controller over fake engines, offscreen.

#include "Model/ScenePreset.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/HistoryFixtures.h"
#include "UI/History/HomeView.h"
#include "UI/History/LineListView.h"
#include "UI/Main/AlertBanner.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/MainToolbar.h"
#include "UI/Main/MascotView.h"
#include "UI/Main/SheetHost.h"
#include "UI/Main/SilenceBanner.h"
#include "UI/Main/StatusBarView.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/MainWindow.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/IconButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

struct WindowRig : AppRig {
    explicit WindowRig(int onboardingVersion = 2, const QList<SessionRecord> &history = {})
    {
        for (const SessionRecord &record : history)
            controller().history()->save(record);
        rig.settings.setOnboardingVersion(onboardingVersion);
        app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    MainWindow &window() { return app->mainWindow(); }
    ContentView &content() { return window().content(); }
    MainToolbar &toolbar() { return *content().toolbar(); }
    template <typename T = QWidget>
    T *child(const char *name)
    {
        return window().findChild<T *>(QLatin1String(name));
    }

    // What the toolbar offers: the main button's title (or "spinner"), "+结束" when the end button
    // shows, "pills" when the source pills can be used.
    QString offers()
    {
        QStringList parts;
        parts << (toolbar().spinner()->isVisible() ? QStringLiteral("spinner") : toolbar().mainButton()->text());
        if (toolbar().endButton()->isVisible())
            parts << QStringLiteral("结束");
        if (toolbar().sourcePill(AudioSource::microphone)->isEnabled())
            parts << QStringLiteral("pills");
        if (child<IconButton>("sceneMenu")->isEnabled())
            parts << QStringLiteral("scenes");
        return parts.join(QLatin1Char('+'));
    }
    // Through the window system, as a person's key press comes. A button's shortcut clicks it
    // after its short pressed look (0.1 s).
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Offscreen, nothing gives the window back its focus after a sheet closed.
        if (QApplication::activeWindow() != &window()) {
            window().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window()));
        }
        QTest::keyClick(window().windowHandle(), Qt::Key(key), modifiers);
        QTest::qWait(150);
        Rig::pump();
    }
    // Where the keyboard is after each of `presses` Tabs: the focused widgets' object names.
    QStringList tabChain(int presses)
    {
        QStringList chain;
        for (int i = 0; i < presses; ++i) {
            key(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            chain << (focus ? focus->objectName() : QString());
        }
        return chain;
    }
};

} // namespace

class TestContentView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FrameTicker::shared().setTimeSource([] { return 1000.3; });
    }

    void toolbarFollowsTheState()
    {
        WindowRig a;
        SessionController &c = a.controller();
        QCOMPARE(a.offers(), QStringLiteral("新对话+pills+scenes"));
        QCOMPARE(a.toolbar().mainButton()->shortcut(), QKeySequence(Qt::Key_Return));
        QCOMPARE(a.child<ElidedLabel>("statusItem")->text(), QStringLiteral("准备就绪"));
        QVERIFY(a.content().middle() == a.content().homeView());

        Latch latch;
        a.rig.prepareTranscriber = [&latch](Transcriber &t, int) { t.startLatch = &latch; };
        c.startTapped();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::preparing);
        QCOMPARE(a.offers(), QStringLiteral("spinner"));
        QVERIFY(a.content().middle() == a.content().transcriptList());
        // Ctrl+. has nothing to act on while preparing.
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(c.state(), SessionState::preparing);

        // A model download shows its progress whatever the state, then the status text returns.
        a.rig.transcribers.at(0)->onProgress(0.427);
        Rig::pump();
        QVERIFY(a.child("progressBar")->isVisible());
        QCOMPARE(a.child<ElidedLabel>("statusItem")->text(), QStringLiteral("准备中 42%"));
        latch.open();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        QVERIFY(!a.child("progressBar")->isVisible());
        QVERIFY(!a.child("statusItem")->isVisible());
        QCOMPARE(a.offers(), QStringLiteral("暂停+结束"));
        QCOMPARE(a.toolbar().mainButton()->symbol(), QStringLiteral("pause.fill"));
        QCOMPARE(a.toolbar().endButton()->toolTip(), QStringLiteral("结束并存进历史 (Ctrl+.)"));

        c.pause();
        Rig::pump();
        QCOMPARE(a.offers(), QStringLiteral("继续+结束"));
        QCOMPARE(a.toolbar().mainButton()->shortcut(), QKeySequence(Qt::Key_Space));
        auto stop = c.stop();
        Rig::pump();
        QCOMPARE(a.offers(), QStringLiteral("新对话+pills+scenes"));
    }

    // The status is one line, cut at its end where the toolbar's free room is short, the whole
    // text its tool tip then; "准备就绪" stands whole at the window's default width. The scene
    // menu and the tool icons stand the toolbar's 10 apart at every width.
    void statusIsOneLineCutAtItsEnd()
    {
        WindowRig a;
        auto *status = a.child<ElidedLabel>("statusItem");
        QCOMPARE(a.window().width(), 520);
        const int line = status->fontMetrics().height();
        for (int width : {520, 500}) {
            a.window().resize(width, a.window().height());
            QCoreApplication::processEvents();
            QCOMPARE(status->text(), QStringLiteral("准备就绪"));
            if (width == 520) {
                QCOMPARE(status->shownText(), status->text());
                QVERIFY(status->toolTip().isEmpty());
            } else {
                QVERIFY(status->text().startsWith(status->shownText().chopped(1)));
            }
            QCOMPARE(status->height(), line);
            QWidget *left = status;
            for (const char *name : {"sceneMenu", "overlayButton", "historyButton", "glossaryButton", "vocabButton"}) {
                QWidget *icon = a.child(name);
                QCOMPARE(icon->x() - (left->x() + left->width()), 10);
                left = icon;
            }
        }
        a.window().resize(520, a.window().height());
        a.controller().apply(ScenePreset::video);
        Rig::pump();
        QCoreApplication::processEvents();
        const QString shown = status->shownText();
        QVERIFY2(!shown.contains(QLatin1Char('\n')) && shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(status->text().startsWith(shown.chopped(1)));
        QCOMPARE(status->toolTip(), status->text());
        QCOMPARE(status->height(), line);
        // With room, whole again.
        a.window().resize(760, a.window().height());
        QCoreApplication::processEvents();
        QCOMPARE(status->shownText(), status->text());
        QVERIFY(status->toolTip().isEmpty());
    }

    void keysDriveTheConversationButNotWhileTyping()
    {
        WindowRig a;
        SessionController &c = a.controller();
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
        a.key(Qt::Key_Space);
        QCOMPARE(c.state(), SessionState::paused);
        a.key(Qt::Key_Space);
        QCOMPARE(c.state(), SessionState::listening);

        // While a text field has focus, Space and Return are typing.
        auto *field = new QLineEdit(&a.content());
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        a.key(Qt::Key_Space);
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
        QCOMPARE(field->text(), QStringLiteral(" "));
        // Ctrl+. still ends.
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(c.state(), SessionState::idle);
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::idle);
        delete field;
    }

    void returnStartsWithAHistoryAtLaunchAndAfterAStop()
    {
        WindowRig a(2, historyFixtures::threeConversations());
        SessionController &c = a.controller();
        const auto typing = [] { return TextFieldKeyGuard::isTextField(QApplication::focusWidget()); };
        QVERIFY(!typing());
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(c.state(), SessionState::idle);
        QVERIFY(!typing());
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(c.state(), SessionState::idle);

        // The user puts the keyboard in the search field: Return types there. After a
        // conversation started with the mouse, the window has it again.
        auto *search = a.child<QLineEdit>("searchField");
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_VERIFY(search->hasFocus());
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::idle);
        QTest::mouseClick(a.toolbar().mainButton(), Qt::LeftButton);
        QTRY_COMPARE(c.state(), SessionState::listening);
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(c.state(), SessionState::idle);
        QVERIFY(!typing());
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
    }

    // Tab reaches a saved conversation's lines, where Return and Space press the control the
    // keyboard chose: the window's start and pause do not see them.
    void returnOnTheLinesStaysWithThem()
    {
        WindowRig a(2, historyFixtures::threeConversations());
        auto *home = static_cast<HomeView *>(a.content().homeView());
        home->tap(home->filtered().last().id); // two lines
        LineListView *lines = home->detail()->lines(ConversationDetail::Tab::readback);
        // Tab from the window reaches the lines.
        for (int i = 0; i < 20 && !lines->hasFocus(); ++i)
            a.key(Qt::Key_Tab);
        QVERIFY(lines->hasFocus());
        a.key(Qt::Key_Down);
        a.key(Qt::Key_Return);
        a.key(Qt::Key_Space);
        QCOMPARE(a.controller().state(), SessionState::idle);
        QCOMPARE(lines->currentRow(), 1);
        // After a click on a line, Return starts a conversation as before.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->rowRect(0).bottomRight() - QPoint(4, 4));
        a.key(Qt::Key_Return);
        QCOMPARE(a.controller().state(), SessionState::listening);
        a.key(Qt::Key_Period, Qt::ControlModifier);
        QTRY_COMPARE(a.controller().state(), SessionState::idle);
    }

    // An open conversation with recordings in the window: Tab goes toolbar, the detail's header,
    // the playback bar above the lines, the lines, then the status bar, as they show.
    void tabFollowsTheScreenInAnOpenConversation()
    {
        QList<SessionRecord> history = historyFixtures::threeConversations();
        history.first().audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("x-我.m4a")}};
        WindowRig a(2, history);
        auto *home = static_cast<HomeView *>(a.content().homeView());
        home->tap(history.first().id);
        QVERIFY(home->detail());
        const QStringList chain = a.tabChain(18);
        const QStringList expected = {"vocabButton",
                                      "backButton",
                                      "tab-回看",
                                      "copyButton",
                                      "exportButton",
                                      "deleteButton",
                                      "playButton",
                                      "position",
                                      "readbackLines",
                                      "diagnosticsButton",
                                      QStringLiteral("sourcePill.") + rawValue(a.controller().source())};
        const qsizetype first = chain.indexOf(expected.first());
        QVERIFY2(first >= 0, qPrintable(chain.join(QLatin1Char(' '))));
        QCOMPARE(chain.mid(first, expected.size()), expected);
    }

    void pillsScenesAndTools()
    {
        WindowRig a;
        SessionController &c = a.controller();
        QCOMPARE(a.toolbar().sourcePill(AudioSource::both)->look().foreground, Palette::Role::accent);
        QTest::mouseClick(a.toolbar().sourcePill(AudioSource::microphone), Qt::LeftButton);
        QCOMPARE(c.source(), AudioSource::microphone);
        QCOMPARE(a.toolbar().sourcePill(AudioSource::microphone)->look().background,
                 std::optional(Palette::Role::accentSoft));
        QVERIFY(!a.toolbar().sourcePill(AudioSource::both)->look().background);

        // Scenes in their order; a scene applies.
        QStringList scenes;
        for (QAction *action : a.toolbar().sceneMenu()->actions())
            scenes << action->text();
        QCOMPARE(scenes, QStringList({"看视频 / 直播", "线上会议", "面对面 / 讲座", "口语练习"}));
        a.toolbar().sceneMenu()->actions().at(1)->trigger();
        QCOMPARE(c.source(), AudioSource::both);
        QCOMPARE(c.statusMessage(), QStringLiteral("场景：线上会议"));

        // The strip's icon and help follow overlayVisible.
        auto *overlay = a.child<IconButton>("overlayButton");
        QCOMPARE(overlay->toolTip(), QStringLiteral("悬浮字幕条（看视频用）"));
        QTest::mouseClick(overlay, Qt::LeftButton);
        QVERIFY(c.overlayVisible());
        QCOMPARE(overlay->symbol(), QStringLiteral("rectangle.bottomthird.inset.filled"));
        QCOMPARE(overlay->toolTip(), QStringLiteral("收起悬浮字幕条"));
        c.setOverlayVisible(false);
        QCOMPARE(overlay->toolTip(), QStringLiteral("悬浮字幕条（看视频用）"));

        // Tool icons and their shortcuts raise their flags.
        a.key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(c.showHistory());
        c.setShowHistory(false);
        a.key(Qt::Key_J, Qt::ControlModifier);
        QVERIFY(c.showVocab());
        c.setShowVocab(false);
        Rig::pump();
        // (Offscreen, keys after a mouse click that opened a sheet get lost: keys come first.)
        QTest::mouseClick(a.child<IconButton>("glossaryButton"), Qt::LeftButton);
        QVERIFY(c.showGlossary());
        c.setShowGlossary(false);

        // Pills and scenes cannot be used while a conversation runs.
        a.listen(AudioSource::system);
        QTest::mouseClick(a.toolbar().sourcePill(AudioSource::microphone), Qt::LeftButton);
        QCOMPARE(c.source(), AudioSource::system);
        auto stop = c.stop();
        Rig::pump();
    }

    // Tab from the window reaches every control of the toolbar, the alert banner, the list and
    // the status bar in the order they show, the chosen source reads as the checked one of three
    // radio buttons that each take the arrows, and each control does its work on Space or Return;
    // the window's Return still starts where no control has the keyboard.
    void toolbarAndBannerByKeyboard()
    {
        WindowRig a(2, historyFixtures::threeConversations());
        SessionController &c = a.controller();
        c.setAlert(AppAlert{QStringLiteral("换一个"), SettingsPane::computerAudio});
        Rig::pump();
        const QStringList chain = a.tabChain(16);
        // One Tab stop for the pills, the chosen one; one for the list, its first card.
        const QStringList expected = {QStringLiteral("sourcePill.") + rawValue(c.source()),
                                      "mainButton",
                                      "sceneMenu",
                                      "overlayButton",
                                      "historyButton",
                                      "glossaryButton",
                                      "vocabButton",
                                      "alertSettingsButton",
                                      "alertCloseButton",
                                      "selectButton",
                                      "searchField",
                                      "listRow",
                                      "diagnosticsButton",
                                      QStringLiteral("sourcePill.") + rawValue(c.source())};
        const qsizetype first = chain.indexOf(expected.first());
        QVERIFY2(first >= 0, qPrintable(chain.join(QLatin1Char(' '))));
        QCOMPARE(chain.mid(first, expected.size()), expected);
        QCOMPARE(accessibleTree::unnamedControls(&a.window()), QStringList{});

        // The pills: the arrows choose another.
        c.setSource(AudioSource::both);
        auto pill = [&a](AudioSource source) { return accessibleTree::of(a.toolbar().sourcePill(source)); };
        QCOMPARE(pill(AudioSource::both)->role(), QAccessible::RadioButton);
        QVERIFY(pill(AudioSource::both)->state().checked);
        QVERIFY(!pill(AudioSource::system)->state().checked);
        QCOMPARE(pill(AudioSource::system)->text(QAccessible::Name), QStringLiteral("听电脑"));
        for (AudioSource source : {AudioSource::microphone, AudioSource::system, AudioSource::both})
            QVERIFY2(pill(source)->state().focusable, qPrintable(title(source)));
        a.toolbar().sourcePill(AudioSource::both)->setFocus(Qt::TabFocusReason);
        a.key(Qt::Key_Left);
        QCOMPARE(c.source(), AudioSource::system);
        QVERIFY(a.toolbar().sourcePill(AudioSource::system)->hasFocus());
        QVERIFY(pill(AudioSource::system)->state().checked);
        QVERIFY(!pill(AudioSource::both)->state().checked);
        QCOMPARE(a.toolbar().sourcePill(AudioSource::system)->look().background,
                 std::optional(Palette::Role::accentSoft));
        // The source set elsewhere (a scene) moves the check too.
        c.setSource(AudioSource::microphone);
        QVERIFY(pill(AudioSource::microphone)->state().checked);
        QVERIFY(!pill(AudioSource::system)->state().checked);

        // The strip's toggle reads as checked while the strip shows.
        auto *overlay = a.child<IconButton>("overlayButton");
        overlay->setFocus(Qt::TabFocusReason);
        a.key(Qt::Key_Space);
        QVERIFY(c.overlayVisible());
        QVERIFY(accessibleTree::of(overlay)->state().checkable);
        QVERIFY(accessibleTree::of(overlay)->state().checked);
        a.key(Qt::Key_Return);
        QVERIFY(!c.overlayVisible());
        QVERIFY(!accessibleTree::of(overlay)->state().checked);

        // The scene menu opens from the keyboard and says so.
        auto *scenes = a.child<IconButton>("sceneMenu");
        QAccessibleInterface *menuButton = accessibleTree::of(scenes);
        QCOMPARE(menuButton->role(), QAccessible::ButtonMenu);
        QVERIFY(menuButton->state().hasPopup && !menuButton->state().expanded);
        scenes->setFocus(Qt::TabFocusReason);
        a.key(Qt::Key_Return);
        QTRY_VERIFY(a.toolbar().sceneMenu()->isVisible());
        QVERIFY(menuButton->state().expanded);
        QTest::keyClick(a.toolbar().sceneMenu(), Qt::Key_Down);
        QTest::keyClick(a.toolbar().sceneMenu(), Qt::Key_Down);
        QTest::keyClick(a.toolbar().sceneMenu(), Qt::Key_Return);
        QTRY_VERIFY(!a.toolbar().sceneMenu()->isVisible());
        QCOMPARE(c.statusMessage(), QStringLiteral("场景：线上会议"));
        QVERIFY(!menuButton->state().expanded);

        // The banner's buttons.
        a.child<QPushButton>("alertSettingsButton")->setFocus(Qt::TabFocusReason);
        a.key(Qt::Key_Space);
        QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::computerAudio});
        a.key(Qt::Key_Return);
        QCOMPARE(a.desktop.settingsOpened.size(), 2);
        QCOMPARE(c.state(), SessionState::idle);
        a.child<IconButton>("alertCloseButton")->setFocus(Qt::TabFocusReason);
        a.key(Qt::Key_Return);
        QVERIFY(!c.alert());
        QCOMPARE(c.state(), SessionState::idle);

        // A tool icon by the keyboard, through the accessible action as a screen reader presses it.
        QAccessibleInterface *glossary = accessibleTree::of(a.child<IconButton>("glossaryButton"));
        QVERIFY(glossary->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        glossary->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(c.showGlossary());
        c.setShowGlossary(false);
        Rig::pump();

        // 结束 by the keyboard while listening; the window's keys stay where nothing has the keyboard.
        QTest::mouseClick(&a.content(), Qt::LeftButton, {}, QPoint(a.content().width() / 2, 60)); // the canvas
        a.key(Qt::Key_Return);
        QCOMPARE(c.state(), SessionState::listening);
        for (int i = 0; i < 12 && !a.toolbar().endButton()->hasFocus(); ++i)
            a.key(Qt::Key_Tab);
        QVERIFY(a.toolbar().endButton()->hasFocus());
        QCOMPARE(accessibleTree::of(a.toolbar().endButton())->text(QAccessible::Name), QStringLiteral("结束"));
        a.key(Qt::Key_Return);
        QTRY_COMPARE(c.state(), SessionState::idle);
    }

    void bannersAppearAndClose()
    {
        WindowRig a;
        SessionController &c = a.controller();
        AlertBanner *alert = a.content().alertBanner();
        SilenceBanner *silence = a.content().silenceBanner();
        QVERIFY(!alert->isVisible());
        QVERIFY(!silence->isVisible());

        c.setAlert(AppAlert{QStringLiteral("没有麦克风权限"), std::nullopt});
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->message(), QStringLiteral("没有麦克风权限"));
        QVERIFY(!a.child("alertSettingsButton")->isVisible());

        c.setAlert(AppAlert{QStringLiteral("换一个"), SettingsPane::computerAudio});
        QCOMPARE(alert->message(), QStringLiteral("换一个"));
        QTest::mouseClick(a.child<QPushButton>("alertSettingsButton"), Qt::LeftButton);
        QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::computerAudio});
        QVERIFY(c.alert()); // the alert stays

        // The silence hint shows under the alert while listening without audio.
        a.listen(AudioSource::microphone);
        c.setAlert(AppAlert{QStringLiteral("仍在"), std::nullopt});
        for (int i = 0; i < 10; ++i) {
            a.rig.clock.advance(0.5);
            Rig::pump();
        }
        QVERIFY(c.silentHint());
        QVERIFY(silence->isVisible());
        QCOMPARE(silence->hint(), *c.silentHint());
        QVERIFY(alert->y() < silence->y());
        // The banners' icons are pictures a screen reader lists: they say what the banner is.
        QCOMPARE(accessibleTree::unnamedControls(alert), QStringList{});
        QCOMPARE(accessibleTree::unnamedControls(silence), QStringList{});
        // Pictures, not buttons that do nothing.
        const auto buttons = [](QWidget *banner) {
            QStringList names;
            accessibleTree::walk(accessibleTree::of(banner), [&names](QAccessibleInterface *node) {
                if (node->role() == QAccessible::Button)
                    names << node->text(QAccessible::Name);
                return true;
            });
            return names;
        };
        QCOMPARE(buttons(alert), QStringList{QStringLiteral("关闭")});
        QCOMPARE(buttons(silence), QStringList{});
        QVERIFY(accessibleTree::find(accessibleTree::of(alert), QAccessible::Graphic, QStringLiteral("提醒")));
        QVERIFY(
            accessibleTree::find(accessibleTree::of(silence), QAccessible::Graphic, QStringLiteral("没有听到声音")));

        QTest::mouseClick(a.child<IconButton>("alertCloseButton"), Qt::LeftButton);
        QVERIFY(!c.alert());
        QVERIFY(!alert->isVisible());
        auto stop = c.stop();
        Rig::pump();
        QVERIFY(!silence->isVisible());
    }

    void sheetsFollowTheirFlags()
    {
        WindowRig a;
        SessionController &c = a.controller();
        SheetHost &sheets = *a.content().sheetHost();
        const QList<std::pair<void (SessionController::*)(bool), bool (SessionController::*)() const>> flags = {
            {&SessionController::setShowDiagnostics, &SessionController::showDiagnostics},
            {&SessionController::setShowHistory, &SessionController::showHistory},
            {&SessionController::setShowGlossary, &SessionController::showGlossary},
            {&SessionController::setShowOnboarding, &SessionController::showOnboarding},
            {&SessionController::setShowVocab, &SessionController::showVocab},
            {&SessionController::setShowHelp, &SessionController::showHelp},
            {&SessionController::setShowPrivacy, &SessionController::showPrivacy},
        };
        for (int i = 0; i < flags.size(); ++i) {
            const auto [set, get] = flags[i];
            (c.*set)(true);
            QVERIFY(sheets.current());
            QCOMPARE(int(*sheets.currentSheet()), i);
            QCOMPARE(sheets.current()->windowModality(), Qt::WindowModal);
            QVERIFY(!sheets.current()->isSizeGripEnabled());
            // Escape closes it and clears the flag.
            QTest::keyClick(sheets.current(), Qt::Key_Escape);
            QTRY_VERIFY(!(c.*get)());
            QTRY_VERIFY(!sheets.current());
        }
        // The flag going false closes the sheet; Return takes its default button.
        c.setShowHelp(true);
        QPointer<QDialog> help = sheets.current();
        c.setShowHelp(false);
        QTRY_VERIFY(!help);
        c.setShowPrivacy(true);
        QTest::keyClick(sheets.current(), Qt::Key_Return);
        QTRY_VERIFY(!c.showPrivacy());

        // Two at once: one after the other, in the table's order.
        c.setShowVocab(true);
        c.setShowDiagnostics(true);
        QCOMPARE(*sheets.currentSheet(), SheetHost::Sheet::vocab);
        sheets.current()->reject();
        QTRY_VERIFY(sheets.current());
        QCOMPARE(*sheets.currentSheet(), SheetHost::Sheet::diagnostics);
        QVERIFY(!c.showVocab());
        sheets.current()->reject();
        QTRY_VERIFY(!c.showDiagnostics());
    }

    void onboardingOfferedUntilClosedOnce()
    {
        WindowRig a(0);
        SessionController &c = a.controller();
        QVERIFY(c.showOnboarding());
        QTRY_VERIFY(a.window().sheet());
        a.window().sheet()->reject();
        QTRY_VERIFY(!c.showOnboarding());
        QCOMPARE(a.rig.settings.onboardingVersion(), 2);
        a.window().hide();
        a.app->openMainWindow();
        Rig::pump();
        QVERIFY(!c.showOnboarding());

        // The page is clamped when the sheet is built.
        c.setOnboardingPage(5);
        c.setShowOnboarding(true);
        QTRY_VERIFY(a.window().sheet());
        QCOMPARE(a.window().sheet()->property("page").toInt(), 2);
        a.window().sheet()->reject();
    }

    void statusBarOpensDiagnosticsAndCounts()
    {
        WindowRig a;
        SessionController &c = a.controller();
        StatusBarView &bar = *a.content().statusBar();
        QCOMPARE(bar.phrase(), QStringLiteral("准备就绪"));
        QVERIFY(bar.timeText().isEmpty());
        auto *mascot = a.child<MascotView>("mascot");
        QCOMPARE(mascot->mascotSize(), 30);

        a.key(Qt::Key_D, Qt::ControlModifier);
        QVERIFY(c.showDiagnostics());
        c.setShowDiagnostics(false);
        QTest::mouseClick(mascot, Qt::LeftButton);
        QVERIFY(c.showDiagnostics());
        c.setShowDiagnostics(false);
        QTest::mouseClick(a.child<IconButton>("diagnosticsButton"), Qt::LeftButton);
        QVERIFY(c.showDiagnostics());
        c.setShowDiagnostics(false);
        Rig::pump();

        a.listen(AudioSource::both);
        QCOMPARE(bar.phrase(), QStringLiteral("聆听中 · 你 + 电脑 · 等待声音"));
        QCOMPARE(bar.timeText(), QStringLiteral("0:00 · 记下 0 句"));
        a.feed(AudioChannel::mic, -20);
        QCOMPARE(mascot->levelDB(), -20.0f);
        QVERIFY(FrameTicker::shared().isSubscribed(mascot));
        a.finalLine(QStringLiteral("hello there"));
        QCOMPARE(bar.timeText(), QStringLiteral("0:00 · 记下 1 句"));
        // Monospaced digits only: the time keeps its width as it counts, while the words and the
        // "·" keep the rounded font's spacing instead of a monospaced font's wide cells.
        auto *time = a.child<QWidget>("timeString");
        const int atStart = time->sizeHint().width();
        const QFont mono = Typography::font(Typography::Style::caption, Typography::Design::mono);
        QVERIFY(atStart < QFontMetrics(mono).horizontalAdvance(bar.timeText()) - 6);
        for (int i = 0; i < 150 && !bar.timeText().startsWith(QStringLiteral("1:11")); ++i) {
            a.rig.clock.advance(0.5);
            Rig::pump();
        }
        QCOMPARE(bar.timeText(), QStringLiteral("1:11 · 记下 1 句"));
        QCOMPARE(time->sizeHint().width(), atStart);
        c.pause();
        Rig::pump();
        QCOMPARE(bar.phrase(), QStringLiteral("已暂停 · 空格继续"));
        QCOMPARE(bar.timeText(), QStringLiteral("1:11 · 记下 1 句"));
        QVERIFY(!FrameTicker::shared().isSubscribed(mascot));
        auto stop = c.stop();
        Rig::pump();
        QVERIFY(bar.timeText().isEmpty());
    }

    void middleSlotsTakeTheirViews()
    {
        WindowRig a;
        auto *home = new QWidget;
        a.content().setHomeView(home);
        QVERIFY(a.content().middle() == home);
        auto *live = new QWidget;
        a.content().setTranscriptList(live);
        a.listen(AudioSource::microphone);
        QVERIFY(a.content().middle() == live);
        auto stop = a.controller().stop();
        Rig::pump();
        QVERIFY(a.content().middle() == home);

        QSignalSpy scale(&a.content(), &ContentView::mainFontScaleChanged);
        a.rig.settings.setMainFontScale(1.4);
        QCOMPARE(scale.size(), 1);
        QCOMPARE(scale.at(0).at(0).toDouble(), 1.4);
    }
};

QTEST_MAIN(TestContentView)
#include "tst_ContentView.moc"
