// The onboarding over a permission centre with a fake sound server, speech engine and translation
// engine, offscreen; its first-run rule inside the main window.

#include "Platform/Desktop/LocalNotificationCenter.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/SheetHost.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/MainWindow.h"
#include "UI/Onboarding/OnboardingHeader.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Onboarding/PermissionPage.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Onboarding/ReadinessPage.h"
#include "UI/Onboarding/ReadinessRow.h"
#include "UI/Onboarding/StatusPill.h"
#include "UI/Settings/HelpView.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/FrameTicker.h"
#include "UI/Widgets/RoleLabel.h"
#include "UI/Widgets/ThinBar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace fakes;
using Status = PermissionCenter::Status;
using namespace OnboardingRules;

namespace {

// An onboarding of its own over a controller of fakes; the centre's checks answer at once unless
// the probe is given a delay.
struct SheetRig : AppRig {
    QWidget parent;
    std::unique_ptr<OnboardingView> view;

    explicit SheetRig(int page = 0, EngineKind engine = EngineKind::dictionary)
    {
        parent.resize(520, 640);
        parent.show();
        const OnboardingView::Dependencies dependencies{
            controller(), *permissionCentre, rig.settings, desktop, rig.clock, engine, 3.0};
        view = std::make_unique<OnboardingView>(dependencies, page, &parent);
        view->open();
        Rig::pump();
    }
    PermissionCenter &centre() { return *permissionCentre; }
    PermissionRow *row(PermissionPage::Row r) { return view->permissionPage()->row(r); }
    // What a permission row shows: its pill's text, then "+授权", "+打开系统设置" and "+注" for what
    // else is visible; "+绿" when its card is outlined green.
    QString shows(PermissionRow *r)
    {
        QString text = r->statusPill()->text();
        if (r->requestButton()->isVisibleTo(r))
            text += QStringLiteral("+授权");
        if (r->settingsButton()->isVisibleTo(r))
            text += QStringLiteral("+打开系统设置");
        if (r->noteLabel()->isVisibleTo(r))
            text += QStringLiteral("+注");
        if (r->done())
            text += QStringLiteral("+绿");
        return text;
    }
    void key(int key)
    {
        QTest::keyClick(view.get(), Qt::Key(key));
        Rig::pump();
    }
    void refresh()
    {
        auto task = centre().refresh(QStringLiteral("en-US"));
        Rig::pump();
    }
};

} // namespace

class TestOnboardingView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FrameTicker::shared().setTimeSource([] { return 1000.3; });
    }

    void rules()
    {
        QCOMPARE(clampPage(-1), 0);
        QCOMPARE(clampPage(1), 1);
        QCOMPARE(clampPage(5), 2);
        QCOMPARE(counterText(0), QStringLiteral("1 / 3"));
        QCOMPARE(checkLocale(QString()), QStringLiteral("en-US"));
        QCOMPARE(checkLocale(QStringLiteral("en-GB")), QStringLiteral("en-GB"));

        const QList<std::tuple<Status, PillLook, PermissionAction>> statuses = {
            {Status::unknown, {QStringLiteral("检查中"), Palette::Role::muted}, PermissionAction::request},
            {Status::granted, {QStringLiteral("已授权"), green()}, PermissionAction::none},
            {Status::notDetermined, {QStringLiteral("未授权"), Palette::Role::muted}, PermissionAction::request},
            {Status::denied, {QStringLiteral("已拒绝"), red()}, PermissionAction::openSettings},
        };
        for (const auto &[status, pill, action] : statuses) {
            QCOMPARE(statusPill(status), pill);
            QCOMPARE(permissionAction(status), action);
        }
        QCOMPARE(readyPill(std::nullopt), (PillLook{QStringLiteral("检查中"), Palette::Role::muted}));
        QCOMPARE(readyPill(true), (PillLook{QStringLiteral("已就绪"), green()}));
        QCOMPARE(readyPill(false), (PillLook{QStringLiteral("未安装"), Palette::Role::muted}));

        // The hint: both core permissions granted and the computer's audio not.
        QVERIFY(showsComputerAudioHint(Status::granted, Status::granted, Status::notDetermined));
        QVERIFY(showsComputerAudioHint(Status::granted, Status::granted, Status::unknown));
        QVERIFY(!showsComputerAudioHint(Status::granted, Status::granted, Status::granted));
        QVERIFY(!showsComputerAudioHint(Status::notDetermined, Status::granted, Status::notDetermined));
        QVERIFY(!showsComputerAudioHint(Status::granted, Status::unknown, Status::notDetermined));

        QCOMPARE(modelAction(std::nullopt, std::nullopt), ModelAction::recheck);
        QCOMPARE(modelAction(false, 0.3), ModelAction::progress);
        QCOMPARE(modelAction(true, 0.3), ModelAction::none);
        QVERIFY(!showsMissingHint(std::nullopt));
        QVERIFY(showsMissingHint(false));
        QVERIFY(!showsMissingHint(true));
    }

    void navigationByClicksAndReturn()
    {
        SheetRig a;
        OnboardingView &v = *a.view;
        QCOMPARE(v.size(), QSize(560, 600));
        QCOMPARE(v.refreshCount(), 1);
        auto footer = [&v] {
            QStringList shown;
            for (QAbstractButton *button : QList<QAbstractButton *>{v.backButton(), v.nextButton(), v.startButton()})
                if (button->isVisibleTo(&v))
                    shown << button->text();
            return shown.join(QLatin1Char(' ')) + QStringLiteral(" | ") + v.header()->counter()->text();
        };
        QCOMPARE(footer(), QStringLiteral("下一步 | 1 / 3"));
        QCOMPARE(v.header()->step(0)->role(), Palette::Role::ink);
        QCOMPARE(v.header()->step(0)->font().weight(), QFont::DemiBold);
        QCOMPARE(v.header()->step(1)->role(), Palette::Role::muted);
        QCOMPARE(v.header()->step(2)->font().weight(), QFont::Normal);

        QTest::mouseClick(v.nextButton(), Qt::LeftButton);
        QCOMPARE(v.page(), 1);
        QCOMPARE(footer(), QStringLiteral("上一步 下一步 | 2 / 3"));
        QVERIFY(v.permissionPage()->isVisible());
        a.key(Qt::Key_Return);
        QCOMPARE(v.page(), 2);
        QCOMPARE(footer(), QStringLiteral("上一步 开始使用 | 3 / 3"));
        QTest::mouseClick(v.backButton(), Qt::LeftButton);
        QCOMPARE(v.page(), 1);
        a.key(Qt::Key_Enter);
        QCOMPARE(v.page(), 2);
        // Opening, then one refresh per page change.
        QCOMPARE(v.refreshCount(), 5);

        QSignalSpy finished(&v, &QDialog::finished);
        a.key(Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(v.page(), 2);
    }

    // Every control of a page is in the Tab chain, named for a screen reader, and pressed by Space
    // or Return; until Tab moves the focus, Return is the footer's "下一步" whatever the page shows.
    void everyControlWorksFromTheKeyboard()
    {
        SheetRig a(1);
        TextFieldKeyGuard::install();
        OnboardingView &v = *a.view;
        QVERIFY(QTest::qWaitForWindowActive(&v));
        a.probe.info = FakePermissionProbe::devices(false, false);
        a.refresh();
        QCOMPARE(QApplication::focusWidget(), &v);
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            Rig::pump();
        };
        // What a screen reader hears at each of the next `count` Tab stops.
        const auto tabStops = [&press](int count) {
            QStringList heard;
            for (int i = 0; i < count; ++i) {
                press(Qt::Key_Tab);
                QAccessibleInterface *node = accessibleTree::of(QApplication::focusWidget());
                heard << (node->role() == QAccessible::Button ? node->text(QAccessible::Name) : QStringLiteral("?"));
            }
            return heard;
        };
        QCOMPARE(tabStops(5),
                 (QStringList{QStringLiteral("授权（麦克风）"), QStringLiteral("授权（电脑声音）"),
                              QStringLiteral("上一步"), QStringLiteral("下一步"), QStringLiteral("授权（麦克风）")}));
        QVERIFY(accessibleTree::unnamedControls(&v).isEmpty());

        // Space on "授权": a headset plugged in meanwhile is found, and the focus goes on.
        a.probe.info = FakePermissionProbe::devices(true, false);
        press(Qt::Key_Space);
        QCOMPARE(a.shows(a.row(PermissionPage::microphone)), QStringLiteral("已授权+绿"));
        QCOMPARE(QApplication::focusWidget(), a.row(PermissionPage::computerAudio)->requestButton());
        // Return on the computer's audio: no monitor, so the sound settings open.
        press(Qt::Key_Return);
        QTRY_COMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::computerAudio});
        QCOMPARE(v.page(), 1);

        // "上一步" by Return; the focus goes on to "下一步", which Return then presses.
        QCOMPARE(tabStops(1), QStringList{QStringLiteral("上一步")});
        press(Qt::Key_Return);
        QTRY_COMPARE(v.page(), 0);
        QCOMPARE(QApplication::focusWidget(), v.nextButton());
        press(Qt::Key_Return);
        QTRY_COMPARE(v.page(), 1);
        press(Qt::Key_Space);
        QTRY_COMPARE(v.page(), 2);
        QCOMPARE(QApplication::focusWidget(), v.startButton());

        // The readiness page's actions.
        a.speech.installed.clear();
        a.rig.engine->setReadiness(LanguageAvailability::Status::supported);
        a.refresh();
        QCOMPARE(tabStops(4), (QStringList{QStringLiteral("重新检查"), QStringLiteral("查看使用指南"),
                                           QStringLiteral("上一步"), QStringLiteral("开始使用")}));
        QVERIFY(accessibleTree::unnamedControls(&v).isEmpty());
        tabStops(2);
        QCOMPARE(QApplication::focusWidget(), v.readinessPage()->translationButton());
        press(Qt::Key_Space);
        auto *help = v.findChild<HelpView *>();
        QVERIFY(help && help->isVisible());
        help->reject();
        v.activateWindow(); // no window manager hands it back here
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QSignalSpy finished(&v, &QDialog::finished);
        v.startButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_COMPARE(finished.count(), 1);
    }

    void controllerRequestsAreClamped()
    {
        SheetRig a(1);
        OnboardingView &v = *a.view;
        SessionController &c = a.controller();
        QCOMPARE(v.page(), 1);
        c.setOnboardingPage(5);
        QCOMPARE(v.page(), 2);
        c.setOnboardingPage(-1);
        QCOMPARE(v.page(), 0);
        QCOMPARE(v.refreshCount(), 3);
        // Asking again for the page last asked for changes nothing, even after navigating away.
        QTest::mouseClick(v.nextButton(), Qt::LeftButton);
        c.setOnboardingPage(-1);
        QCOMPARE(v.page(), 1);
        QCOMPARE(v.refreshCount(), 4);
        // Each check reads the language setting anew.
        a.rig.settings.setSourceLocaleID(QStringLiteral("en-GB"));
        a.speech.installed = {QStringLiteral("en-US")};
        c.setOnboardingPage(2);
        Rig::pump();
        QCOMPARE(a.centre().speechModelInstalled(), std::optional<bool>(false));
    }

    void permissionRowsFollowTheCentre_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("monitorAsInput");
        QTest::addColumn<QString>("micRow");
        QTest::addColumn<QString>("micNote"); // what the microphone's note says was found
        QTest::addColumn<QString>("audioRow");
        QTest::addColumn<bool>("hint");
        QTest::newRow("all there") << true << true << true << false << "已授权+绿"
                                   << ""
                                   << "已授权+绿" << false;
        QTest::newRow("no monitor") << true << true << false << false << "已授权+绿"
                                    << ""
                                    << "未授权+授权+注" << true;
        QTest::newRow("no input") << true << false << true << false << "未授权+授权+注"
                                  << "没有输入设备"
                                  << "已授权+绿" << false;
        QTest::newRow("a monitor as the default input") << true << false << true << true << "未授权+授权+注"
                                                        << "默认输入是「Monitor of 内置音频」"
                                                        << "已授权+绿" << false;
        QTest::newRow("no server") << false << false << false << false << "已拒绝+打开系统设置+注"
                                   << "连不上声音服务"
                                   << "未授权+授权+注" << false;
    }

    void permissionRowsFollowTheCentre()
    {
        QFETCH(bool, server);
        QFETCH(bool, microphone);
        QFETCH(bool, monitor);
        QFETCH(bool, monitorAsInput);
        QFETCH(QString, micNote);
        SheetRig a(1);
        a.probe.info = FakePermissionProbe::devices(microphone, monitor);
        if (monitorAsInput) {
            a.probe.info.defaultSourceName = a.probe.info.defaultSinkMonitor;
            a.probe.info.defaultSourceDescription = QStringLiteral("Monitor of 内置音频");
            a.probe.info.defaultSourceIsMonitor = true;
        }
        if (!server)
            a.probe.info.error = QStringLiteral("连接被拒绝");
        a.refresh();
        QTEST(a.shows(a.row(PermissionPage::microphone)), "micRow");
        QCOMPARE(a.shows(a.row(PermissionPage::speech)), QStringLiteral("已授权+绿"));
        QTEST(a.shows(a.row(PermissionPage::computerAudio)), "audioRow");
        QTEST(a.view->permissionPage()->hint()->isVisibleTo(a.view.get()), "hint");
        const QString note = a.row(PermissionPage::microphone)->noteLabel()->text();
        QVERIFY2(micNote.isEmpty() || note.contains(micNote), qPrintable(note));
        // Without a server the computer's audio says the same, not what its "授权" would do.
        QCOMPARE(a.row(PermissionPage::computerAudio)->noteLabel()->text().contains(QStringLiteral("连不上声音服务")),
                 !server);
        if (!server) {
            QTest::mouseClick(a.row(PermissionPage::microphone)->settingsButton(), Qt::LeftButton);
            QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::microphone});
        }
    }

    void beforeTheFirstCheckEveryRowOffersARequest()
    {
        SheetRig a(1);
        a.probe.delay = 1.0;
        // A new centre: nothing read yet.
        PermissionCenter fresh(PermissionCenter::Services{
            &a.probe, &a.speech, [] { return std::shared_ptr<TranslationEngine>(); }, &a.rig.clock, &a.desktop});
        PermissionPage page(fresh, a.desktop);
        for (auto row : {PermissionPage::microphone, PermissionPage::speech, PermissionPage::computerAudio})
            QCOMPARE(a.shows(page.row(row)), row == PermissionPage::computerAudio ? QStringLiteral("检查中+授权+注")
                                                                                  : QStringLiteral("检查中+授权"));
        QVERIFY(!page.hint()->isVisibleTo(&page));
    }

    void aPillStartsNoSecondRequestWhileOneRuns()
    {
        SheetRig a(1);
        a.probe.info = FakePermissionProbe::devices(false, false);
        a.refresh();
        a.probe.delay = 1.0;
        const int before = a.probe.calls;
        PermissionRow *mic = a.row(PermissionPage::microphone);
        QTest::mouseClick(mic->requestButton(), Qt::LeftButton);
        QTest::mouseClick(mic->requestButton(), Qt::LeftButton);
        QCOMPARE(a.probe.calls, before + 1);
        QVERIFY(a.view->permissionPage()->requesting(PermissionPage::microphone));
        a.probe.info = FakePermissionProbe::devices(true, false);
        a.rig.clock.advance(1.0);
        Rig::pump();
        QCOMPARE(a.shows(mic), QStringLiteral("已授权+绿"));
        QVERIFY(!a.view->permissionPage()->requesting(PermissionPage::microphone));

        // The computer's audio: one watch at a time; it opens the sound settings once.
        PermissionRow *audio = a.row(PermissionPage::computerAudio);
        QTest::mouseClick(audio->requestButton(), Qt::LeftButton);
        QTest::mouseClick(audio->requestButton(), Qt::LeftButton);
        a.rig.clock.advance(1.0);
        Rig::pump();
        QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::computerAudio});
        QVERIFY(a.view->permissionPage()->requesting(PermissionPage::computerAudio));
        a.probe.info = FakePermissionProbe::devices(true, true);
        for (int i = 0; i < 3; ++i) {
            a.rig.clock.advance(1.0);
            Rig::pump();
        }
        QCOMPARE(a.shows(audio), QStringLiteral("已授权+绿"));
        QVERIFY(!a.view->permissionPage()->requesting(PermissionPage::computerAudio));
        QVERIFY(a.view->permissionPage()->hint()->isHidden());
    }

    // Without a sound settings program, "授权" of the computer's audio and "打开系统设置" of a
    // refused row say which programs were looked for instead of doing nothing.
    void aMissingSettingsProgramIsNamed()
    {
        SheetRig a(1);
        a.desktop.settingsMissing = true;
        a.probe.info = FakePermissionProbe::devices(true, false);
        a.refresh();
        auto *missing = a.view->findChild<RoleLabel *>(QStringLiteral("settingsMissing"));
        QVERIFY(missing);
        QVERIFY(!missing->isVisible());
        QTest::mouseClick(a.row(PermissionPage::computerAudio)->requestButton(), Qt::LeftButton);
        a.rig.clock.advance(1.0);
        Rig::pump();
        QCOMPARE(a.desktop.settingsOpened, QList<SettingsPane>{SettingsPane::computerAudio});
        QVERIFY(missing->isVisible());
        QVERIFY(missing->text().contains(QStringLiteral("pavucontrol")));

        // It goes once its row is ready (an output chosen some other way).
        a.probe.info = FakePermissionProbe::devices(true, true);
        a.rig.clock.advance(1.0);
        Rig::pump();
        QCOMPARE(a.shows(a.row(PermissionPage::computerAudio)), QStringLiteral("已授权+绿"));
        QVERIFY(!missing->isVisible());
    }

    void readinessCards()
    {
        SheetRig a(2, EngineKind::server);
        ReadinessPage &page = *a.view->readinessPage();
        QCOMPARE(page.modelRow()->readyPill()->text(), QStringLiteral("已就绪"));
        QVERIFY(page.modelRow()->done());
        QVERIFY(!page.modelRow()->actionArea()->isVisibleTo(&page));
        QVERIFY(page.translationRow()->detailLabel()->text().contains(QStringLiteral("翻译服务器")));

        // Both missing: "未安装", the re-check actions and what to install or start.
        a.speech.installed.clear();
        a.rig.engine->setReadiness(LanguageAvailability::Status::supported);
        a.refresh();
        QCOMPARE(page.modelRow()->readyPill()->text(), QStringLiteral("未安装"));
        QVERIFY(!page.modelRow()->done());
        QVERIFY(page.modelButton()->isVisibleTo(&page));
        QVERIFY(page.modelHint()->isVisibleTo(&page));
        QVERIFY(page.modelHint()->text().contains(QStringLiteral("pocketsphinx-en-us")));
        QCOMPARE(page.translationRow()->readyPill()->text(), QStringLiteral("未安装"));
        QVERIFY(page.translationHint()->isVisibleTo(&page));
        // The hints speak to someone who installed the application, not to its developer.
        for (const RoleLabel *hint : {page.modelHint(), page.translationHint()})
            QVERIFY2(!hint->text().contains(QStringLiteral("scripts/setup")), qPrintable(hint->text()));

        // A model that arrives with progress: the bar stands in for the button, then the card is green.
        auto request = std::make_shared<FakeSpeechEngine::Request>();
        a.speech.request = request;
        QTest::mouseClick(page.modelButton(), Qt::LeftButton);
        Rig::pump();
        QVERIFY(page.modelProgress()->isVisibleTo(&page));
        QVERIFY(!page.modelButton()->isVisibleTo(&page));
        request->fraction = 0.5;
        a.rig.clock.advance(0.25);
        Rig::pump();
        QCOMPARE(page.modelProgress()->value(), 0.5);
        request->complete(QString());
        Rig::pump();
        QCOMPARE(page.modelRow()->readyPill()->text(), QStringLiteral("已就绪"));
        QVERIFY(!page.modelRow()->actionArea()->isVisibleTo(&page));
        QVERIFY(!page.modelHint()->isVisibleTo(&page));

        // The translation card's button opens the usage guide at its translation section, over
        // the onboarding; the engine answering turns the card green at the next check.
        QCOMPARE(page.translationButton()->text(), QStringLiteral("查看使用指南"));
        QTest::mouseClick(page.translationButton(), Qt::LeftButton);
        auto *help = a.view->findChild<HelpView *>();
        QVERIFY(help && help->isVisible());
        QVERIFY(a.view->isVisible());
        help->reject();
        a.rig.engine->setReadiness(LanguageAvailability::Status::installed);
        a.refresh();
        QVERIFY(page.translationRow()->done());
        QVERIFY(!page.translationHint()->isVisibleTo(&page));

        // A language stored in the settings that has no model here: the hint names that, not the
        // English model, which is installed.
        a.speech.installed = {QStringLiteral("en-US")};
        a.rig.settings.setSourceLocaleID(QStringLiteral("fr-FR"));
        auto check = a.centre().refresh(a.rig.settings.sourceLocaleID());
        Rig::pump();
        QCOMPARE(page.modelRow()->readyPill()->text(), QStringLiteral("未安装"));
        QVERIFY(page.modelHint()->isVisibleTo(&page));
        const QString hint = page.modelHint()->text();
        QVERIFY2(hint.contains(QStringLiteral("(fr-FR)")) && hint.contains(QStringLiteral("(en-US)"))
                     && !hint.contains(QStringLiteral("apt install")),
                 qPrintable(hint));
        // The translation engine is as ready as before: its card says so and asks for nothing.
        QCOMPARE(page.translationRow()->readyPill()->text(), QStringLiteral("已就绪"));
        QVERIFY(!page.translationHint()->isVisibleTo(&page));
    }

    void readinessLoopRunsOnlyWhileItsPageShows()
    {
        SheetRig a(1);
        OnboardingView &v = *a.view;
        ReadinessPage &page = *v.readinessPage();
        a.rig.clock.advance(10);
        Rig::pump();
        QCOMPARE(page.loopRefreshes(), 0);
        v.setPage(2);
        a.rig.clock.advance(2.9);
        Rig::pump();
        QCOMPARE(page.loopRefreshes(), 0);
        a.rig.clock.advance(0.1);
        Rig::pump();
        QCOMPARE(page.loopRefreshes(), 1);
        for (int i = 0; i < 2; ++i) {
            a.rig.clock.advance(3);
            Rig::pump();
        }
        QCOMPARE(page.loopRefreshes(), 3);
        // An item installed meanwhile turns green with the loop alone.
        a.speech.installed.clear();
        a.rig.clock.advance(3);
        Rig::pump();
        QCOMPARE(page.modelRow()->readyPill()->text(), QStringLiteral("未安装"));

        v.setPage(1);
        for (int i = 0; i < 4; ++i) {
            a.rig.clock.advance(3);
            Rig::pump();
        }
        QCOMPARE(page.loopRefreshes(), 4);
        // Back again: one loop, not two.
        v.setPage(2);
        a.rig.clock.advance(3);
        Rig::pump();
        QCOMPARE(page.loopRefreshes(), 5);
        v.reject();
        Rig::pump();
        a.rig.clock.advance(9);
        Rig::pump();
        QCOMPARE(page.loopRefreshes(), 5);
    }

    void firstRunOpensItOnceAndItCanBeReopened()
    {
        AppRig a;
        a.rig.settings.setOnboardingVersion(0);
        a.app->openMainWindow();
        MainWindow &window = a.app->mainWindow();
        QTRY_VERIFY(window.sheet());
        auto *onboarding = qobject_cast<OnboardingView *>(window.sheet());
        QVERIFY(onboarding);
        QCOMPARE(onboarding->page(), 0);
        QTRY_COMPARE(a.permissionCentre->microphone(), Status::granted);
        QTest::keyClick(onboarding, Qt::Key_Return);
        QTest::keyClick(onboarding, Qt::Key_Return);
        QTest::keyClick(onboarding, Qt::Key_Return);
        QTRY_VERIFY(!a.controller().showOnboarding());
        QCOMPARE(a.rig.settings.onboardingVersion(), 2);

        // The next launch does not open it.
        window.hide();
        a.app->openMainWindow();
        Rig::pump();
        QVERIFY(!window.sheet());

        // The settings form's button (the local notification) opens it on its first page, the
        // automation command on the page it names.
        LocalNotificationCenter::defaultCenter().post(QString::fromLatin1(vornalisShowOnboarding));
        QTRY_VERIFY(qobject_cast<OnboardingView *>(window.sheet()));
        QCOMPARE(qobject_cast<OnboardingView *>(window.sheet())->page(), 0);
        window.sheet()->reject();
        QTRY_VERIFY(!window.sheet());
        a.controller().setOnboardingPage(7);
        a.controller().setShowOnboarding(true);
        QTRY_VERIFY(qobject_cast<OnboardingView *>(window.sheet()));
        QCOMPARE(qobject_cast<OnboardingView *>(window.sheet())->page(), 2);
        window.sheet()->reject();
        QTRY_VERIFY(!a.controller().showOnboarding());
    }
};

QTEST_MAIN(TestOnboardingView)
#include "tst_OnboardingView.moc"
