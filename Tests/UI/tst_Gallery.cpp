// The gallery: the main window in its main states and the shared pieces, light
// and dark, as PNG files in <build>/gallery. Run alone:
// build/Tests/test_UI_Gallery.

#include "GalleryShots.h"
#include "UI/AppFakes.h"
#include "UI/Live/TranscriptList.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/LevelMeter.h"
#include "UI/Main/MascotView.h"
#include "UI/Main/SheetHost.h"
#include "UI/MainWindow.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Overlay/OverlayView.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Theme/Appearance.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/DesktopNotice.h"
#include "UI/Widgets/EmptyState.h"
#include "UI/Widgets/Spinner.h"
#include "UI/Widgets/ThinBar.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace fakes;

namespace {

// A rig whose window is shown at its default size, the onboarding already
// closed.
struct WindowRig : AppRig {
    // Onboarding version 2 is set before the main window opens, so the window shows without the
    // onboarding.
    WindowRig()
    {
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        QCoreApplication::processEvents();
    }
    MainWindow &window() { return app->mainWindow(); }

    // Stamps the first transcriber's last result with the fake clock's now, delivers a final
    // result spanning 0 to 1 s, and pumps so the window catches up.
    void recognised(const QString &english)
    {
        Transcriber *t = rig.transcribers.at(0);
        t->lastResult = rig.clock.now();
        t->onFinal(english, 0.0, 1.0);
        Rig::pump();
    }
    void tick(double seconds)
    {
        // Half-second steps while half*0.5 < seconds: tick(64) makes 128 steps, tick(0.5) one
        // step, tick(6) twelve.
        for (int half = 0; half * 0.5 < seconds; ++half) {
            rig.clock.advance(0.5);
            Rig::pump();
        }
    }
};

// Every state shot in both appearances; returns the files written.
QStringList shootBoth(QWidget &widget, const QString &name)
{
    // Shoots light, then dark. The appearance goes back to light afterwards, so the next shot
    // starts light.
    QStringList written;
    for (bool dark : {false, true}) {
        gallery::setAppearance(dark);
        written << gallery::shoot(widget, name, dark);
    }
    gallery::setAppearance(false);
    return written;
}

void verifyPicture(const QString &path, QSize size)
{
    // A null image means the file was not written or could not be read. The path is given in the
    // failure message.
    QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before every test: the environment's appearance setting is emptied and
        // gallery::fixTime is called ahead of any shot.
        qputenv("VORNALIS_APPEARANCE", "");
        gallery::fixTime();
    }

    void mainWindowStates()
    {
        // The main window's size at rest, which every main-idle picture must have.
        const QSize size(520, 640);
        {
            WindowRig a;
            const QStringList written = shootBoth(a.window(), QStringLiteral("main-idle"));
            for (const QString &path : written)
                verifyPicture(path, size);
            // The hairlines under the toolbar and over the status bar are drawn, in
            // both looks.
            for (int i = 0; i < 2; ++i) {
                // The index follows shootBoth's order: 0 is the light picture, 1 the dark one.
                const QImage image(written[i]);
                const bool dark = i == 1;
                const QWidget *toolbar = a.window().findChild<QWidget *>(QStringLiteral("toolbar"));
                const QWidget *status = a.window().findChild<QWidget *>(QStringLiteral("statusBar"));
                // The toolbar's bottom row and the status bar's top row are mapped into window
                // coordinates, because the picture covers the whole window.
                const QPoint under = toolbar->mapTo(&a.window(), QPoint(toolbar->width() / 2, toolbar->height() - 1));
                const QPoint over = status->mapTo(&a.window(), QPoint(status->width() / 2, 0));
                const QColor hairline = Palette::color(Palette::Role::hairline, dark);
                QCOMPARE(image.pixelColor(under), hairline);
                QCOMPARE(image.pixelColor(over), hairline);
                // Twenty pixels below the toolbar's hairline the canvas colour must show again, so
                // the line stays a single row of pixels.
                QCOMPARE(image.pixelColor(under + QPoint(0, 20)), Palette::color(Palette::Role::canvas, dark));
            }
        }
        {
            // Preparing while the speech model downloads.
            WindowRig a;
            Latch latch;
            // Each transcriber prepared gets the latch, holding its start until latch.open() so
            // the shots catch the window mid-preparation at 0.427.
            a.rig.prepareTranscriber = [&latch](Transcriber &t, int) { t.startLatch = &latch; };
            a.controller().startTapped();
            Rig::pump();
            a.rig.transcribers.at(0)->onProgress(0.427);
            Rig::pump();
            shootBoth(a.window(), QStringLiteral("main-preparing"));
            // Wider, the status item has room for its text.
            a.window().resize(720, 480);
            shootBoth(a.window(), QStringLiteral("main-preparing-wide"));
            // The latch is opened and pumped before the rig leaves scope, so the start is no
            // longer held.
            latch.open();
            Rig::pump();
        }
        {
            WindowRig a;
            a.listen(AudioSource::both);
            a.feed(AudioChannel::mic, -18);
            a.recognised(QStringLiteral("Welcome back to the lecture on neural networks."));
            a.recognised(QStringLiteral("Today we look at attention."));
            // 128 half-second steps. The mic is then fed again and the last result stamped at the
            // new now, just before the listening shot.
            a.tick(64);
            a.feed(AudioChannel::mic, -18);
            a.rig.transcribers.at(0)->lastResult = a.rig.clock.now();
            a.tick(0.5);
            shootBoth(a.window(), QStringLiteral("main-listening"));

            // No audio for a while: the silence hint, then an alert above it.
            a.tick(6);
            // The alert carries a message and the settings pane it points to.
            a.controller().setAlert(
                AppAlert{QStringLiteral("没有拿到麦克风权限，请在系统的声音设置里允许闻澜使用麦克风。"),
                         SettingsPane::microphone});
            Rig::pump();
            shootBoth(a.window(), QStringLiteral("main-banners"));

            // The alert is cleared before pausing, so the paused shot has none.
            a.controller().setAlert(std::nullopt);
            a.controller().pause();
            Rig::pump();
            shootBoth(a.window(), QStringLiteral("main-paused"));
            // Stopping at the end of the scenario; the returned value is held until the block
            // ends, after the pump.
            auto stop = a.controller().stop();
            Rig::pump();
        }
    }

    void pieces()
    {
        QWidget sheet;
        // Fills with the palette's window colour, so the pieces stand on the appearance's
        // background and not on transparency.
        sheet.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&sheet);
        auto *mascots = new QHBoxLayout;
        mascots->addWidget(new MascotView(SessionState::idle, -90, false, 120));
        mascots->addWidget(new MascotView(SessionState::listening, -90, false, 120));
        mascots->addWidget(new MascotView(SessionState::listening, -8, false, 120));
        mascots->addWidget(new MascotView(SessionState::paused, -20, false, 120));
        mascots->addWidget(new MascotView(SessionState::listening, -30, true, 30));
        column->addLayout(mascots);
        auto *row = new QHBoxLayout;
        row->addWidget(
            new CapsuleButton(QStringLiteral("新对话"), QStringLiteral("mic.fill"), CapsuleButton::capsuleLook(true)));
        row->addWidget(
            new CapsuleButton(QStringLiteral("暂停"), QStringLiteral("pause.fill"), CapsuleButton::capsuleLook(false)));
        row->addWidget(new Chip(QStringLiteral("电脑")));
        row->addWidget(new Chip(QStringLiteral("说话人 1")));
        row->addWidget(new Spinner);
        auto *bar = new ThinBar;
        bar->setValue(0.427);
        row->addWidget(bar);
        row->addStretch(1);
        column->addLayout(row);
        auto *meters = new QHBoxLayout;
        for (float db : {-90.0f, -30.0f, -7.5f, 0.0f})
            meters->addWidget(new LevelMeter(db, 16));
        meters->addStretch(1);
        column->addLayout(meters);
        auto *empty = new EmptyState(QStringLiteral("还没有对话"), QStringLiteral("点「新对话」开始聆听。"));
        empty->setMinimumHeight(120);
        column->addWidget(empty);
        // The size each pieces picture is checked against.
        sheet.resize(680, 360);
        sheet.show();
        for (const QString &path : shootBoth(sheet, QStringLiteral("pieces")))
            verifyPicture(path, QSize(680, 360));

        // What the desktop could not show: a file manager and a mail program missing.
        const auto notice = [] {
            // Built inside a factory, so gallery::shootFresh gets a newly made notice from each
            // call instead of one shared widget.
            auto made = std::make_unique<DesktopNotice>();
            made->add(QStringLiteral("没有找到文件管理器，文件保存在这里："),
                      QStringLiteral("/run/user/1000/Vornalis/Vornalis诊断报告.txt"), QStringLiteral("文件位置"));
            made->add(QStringLiteral("没有找到邮件程序。请写信到这个地址，附上诊断报告："),
                      QStringLiteral("support@vornalis.example"), QStringLiteral("邮件地址"));
            return made;
        };
        gallery::shootFresh(QStringLiteral("desktop-notice"), QSize(440, 200), notice);
        // An export that found the disk full.
        const auto unsaved = [] {
            // Made with DesktopNotice::unsavedWindowName as its window name, unlike the first
            // notice.
            auto made = std::make_unique<DesktopNotice>(nullptr, QString::fromUtf8(DesktopNotice::unsavedWindowName));
            made->add(QStringLiteral("导出失败：磁盘已满。原有的同名文件没有改动。"),
                      QStringLiteral("/home/user/Documents/Weekly Sync 周会.md"), QStringLiteral("文件位置"));
            return made;
        };
        gallery::shootFresh(QStringLiteral("unsaved-notice"), QSize(440, 130), unsaved);
    }
    void liveList()
    {
        WindowRig a;
        a.listen(AudioSource::both);
        shootBoth(a.window(), QStringLiteral("live-empty"));
        TranscriptStore *store = a.controller().store();
        // chinese and language are optional. Passing nullopt leaves a line with no translation,
        // and language defaults to none.
        const auto add = [store](const QString &english, std::optional<QString> chinese,
                                 std::optional<AudioChannel> origin, std::optional<QString> language = {}) {
            Segment s;
            s.english = english;
            s.chinese = std::move(chinese);
            s.origin = origin;
            s.language = std::move(language);
            store->appendSegment(s);
        };
        add(QStringLiteral("Welcome back to the lecture on neural networks."),
            QStringLiteral("欢迎回到神经网络的讲座。"), AudioChannel::system);
        add(QStringLiteral("Could you say that again?"), QStringLiteral("你能再说一遍吗？"), AudioChannel::mic);
        // A line whose translation failed: the note in place of the dots.
        add(QStringLiteral("The slides are on the course website."), std::nullopt, AudioChannel::system);
        // The last segment is the one just appended, so its id marks that line's translation as
        // failed.
        store->setTranslationFailed(store->segments().last().id, true);
        // A Chinese line tagged zh with no translation.
        add(QStringLiteral("我们休息五分钟。"), std::nullopt, AudioChannel::mic, QStringLiteral("zh"));
        add(QStringLiteral("Today we look at attention, and why it changed "
                           "<b>everything</b>."),
            std::nullopt, AudioChannel::system);
        // Unfinished text per channel: the system channel also gets a Chinese draft, the mic only
        // English.
        store->setVolatile(AudioChannel::system, QStringLiteral("the key idea is that"));
        store->setVolatileDraft(AudioChannel::system, QStringLiteral("关键的想法是"));
        store->setVolatile(AudioChannel::mic, QStringLiteral("right"));
        shootBoth(a.window(), QStringLiteral("live-rows"));

        // Larger text, then scrolled away from the newest line: the capsule.
        a.rig.settings.setMainFontScale(1.4);
        for (int i = 0; i < 12; ++i)
            add(QStringLiteral("Line %1 of a long talk about models.").arg(i), QStringLiteral("第 %1 句。").arg(i),
                AudioChannel::system);
        QCoreApplication::processEvents();
        auto *list = qobject_cast<TranscriptList *>(a.window().content().transcriptList());
        // Value 0 is the top of the list, away from the newest line.
        list->verticalScrollBar()->setValue(0);
        shootBoth(a.window(), QStringLiteral("live-scrolled-large"));
        // Back at the newest line: it ends the view.
        QTest::mouseClick(list->jumpButton(), Qt::LeftButton);
        shootBoth(a.window(), QStringLiteral("live-following-large"));
        auto stop = a.controller().stop();
        Rig::pump();
    }

    void overlayStrip()
    {
        WindowRig a;
        const auto shootStrip = [&a](const QString &name, bool hovering) {
            // A new overlay is built for each shot, at the panel's own size, against the same
            // controller and settings.
            OverlayView view(a.controller(), a.rig.settings);
            view.resize(OverlayContent::panelSize);
            view.setHovering(hovering);
            view.show();
            if (hovering)
                QTest::qWait(250); // the controls fade in
            // The strip is translucent and keeps its own colours: it is shown over a light
            // and a dark window, as it lies over other programs on a desktop.
            for (bool dark : {false, true}) {
                QImage image(view.size(), QImage::Format_ARGB32);
                // Each backdrop is painted first, and the view is rendered over it.
                image.fill(dark ? QColor(0x2a, 0x2f, 0x3a) : QColor(0xf4, 0xf1, 0xea));
                QPainter painter(&image);
                // Only DrawChildren is passed, not DrawWindowBackground, so the view's background
                // is not filled and its translucent parts show the backdrop.
                view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                painter.end();
                // Saved straight into the gallery folder with -light or -dark added, not through
                // gallery::shoot.
                image.save(gallery::folder() + QLatin1Char('/') + name
                           + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            }
        };
        shootStrip(QStringLiteral("overlay-idle"), false);
        a.listen(AudioSource::system);
        TranscriptStore *store = a.controller().store();
        Segment first;
        first.english = QStringLiteral("Welcome back to the lecture on neural networks.");
        first.chinese = QStringLiteral("欢迎回到神经网络的讲座。");
        store->appendSegment(first);
        Segment second;
        second.english = QStringLiteral("Today we look at attention, and why it changed the field so quickly.");
        second.chinese = QStringLiteral("今天我们来看注意力机制，以及它为什么这么快就改变了这个领域。");
        store->appendSegment(second);
        store->setVolatile(AudioChannel::system, QStringLiteral("the key idea is that"));
        shootStrip(QStringLiteral("overlay-lines"), false);
        store->setVolatileDraft(AudioChannel::system, QStringLiteral("关键的想法是"));
        // The draft is set before the hovering shot, so it shows together with the faded-in
        // controls.
        shootStrip(QStringLiteral("overlay-draft-hover"), true);
        a.rig.settings.setOverlayFontScale(1.8);
        shootStrip(QStringLiteral("overlay-large"), false);
        // One long line at 1.8: its Chinese on two lines, the English making way.
        store->clear();
        Segment reminder;
        reminder.english = QStringLiteral("Could you please remind me to send the quarterly financial report and the "
                                          "updated marketing plan to the whole team before next Friday morning.");
        reminder.chinese = QStringLiteral("请提醒我在下周五上午之前把季度财务报告和新的营销计划发给全队。");
        store->appendSegment(reminder);
        shootStrip(QStringLiteral("overlay-large-newest"), false);
        auto stop = a.controller().stop();
        Rig::pump();
    }

    void onboardingPages()
    {
        AppRig a;
        QWidget parent;
        // A shown parent sized 600x640 for the onboarding view to open over.
        parent.resize(600, 640);
        parent.show();
        // The computer's audio not yet there, so the note and the hint show.
        a.probe.info = FakePermissionProbe::devices(true, false);
        const OnboardingView::Dependencies dependencies{a.controller(), *a.permissionCentre, a.rig.settings, a.desktop,
                                                        a.rig.clock};
        OnboardingView view(dependencies, 0, &parent);
        view.open();
        Rig::pump();
        // The onboarding view's own size, 560x600, smaller than its parent.
        for (const QString &path : shootBoth(view, QStringLiteral("onboarding-welcome")))
            verifyPicture(path, QSize(560, 600));
        view.setPage(1);
        Rig::pump();
        shootBoth(view, QStringLiteral("onboarding-permissions"));
        // No sound server: the microphone refused, with the way to the sound settings.
        a.probe.info.error = QStringLiteral("连接被拒绝");
        view.setPage(0);
        view.setPage(1);
        Rig::pump();
        shootBoth(view, QStringLiteral("onboarding-permissions-denied"));
        // The model missing, the dictionary ready.
        a.probe.info = FakePermissionProbe::devices(true, true);
        // No speech model installed, so readiness shows it as missing.
        a.speech.installed.clear();
        view.setPage(2);
        Rig::pump();
        shootBoth(view, QStringLiteral("onboarding-readiness"));
        // Translation reported supported and en-US installed, then page 2 is entered again so it
        // shows the new readiness.
        a.rig.engine->setReadiness(LanguageAvailability::Status::supported);
        a.speech.installed = {QStringLiteral("en-US")};
        view.setPage(1);
        view.setPage(2);
        Rig::pump();
        shootBoth(view, QStringLiteral("onboarding-readiness-translation"));
        view.reject();
    }

    void settingsAndItsSheets()
    {
        WindowRig a;
        a.rig.settings.setMainFontScale(1.2);
        // The settings get their supported languages from this function. The shots wait up to 5 s
        // for supportedLoaded, so the list is filled first.
        SettingsView settings(a.rig.settings, [] { return QStringList{"en-US", "en-GB", "de-DE"}; });
        QSignalSpy loaded(&settings, &SettingsView::supportedLoaded);
        settings.show();
        QVERIFY(loaded.wait(5000));
        for (const QString &path : shootBoth(settings, QStringLiteral("settings")))
            verifyPicture(path, QSize(440, 420));
        // Once Tab has moved the keyboard: the slider, the picker and (Shift+Tab round the end)
        // the onboarding button, each framed in the accent.
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        const std::pair<Qt::Key, QString> stops[] = {{Qt::Key_Tab, QStringLiteral("settings-focus-slider")},
                                                     {Qt::Key_Backtab, QStringLiteral("settings-focus-picker")},
                                                     {Qt::Key_Backtab, QStringLiteral("settings-focus-button")}};
        // One Tab, then two Shift+Tabs. Each stop is shot in both appearances at the settings'
        // size.
        for (const auto &[key, name] : stops) {
            QTest::keyClick(settings.windowHandle(), key);
            for (const QString &path : shootBoth(settings, name))
                verifyPicture(path, QSize(440, 420));
        }
        settings.close();

        SessionController &c = a.controller();
        SheetHost &sheets = *a.window().content().sheetHost();
        const auto shootSheet = [&sheets](const QString &name, QSize size) {
            // Waits up to 2 s for a sheet, then 20 ms more before shooting. Afterwards it rejects
            // the sheet and waits until none is current, so the next sheet opens fresh.
            QVERIFY(QTest::qWaitFor([&sheets] { return sheets.current() != nullptr; }, 2000));
            QTest::qWait(20);
            for (const QString &path : shootBoth(*sheets.current(), name))
                verifyPicture(path, size);
            sheets.current()->reject();
            QVERIFY(QTest::qWaitFor([&sheets] { return sheets.current() == nullptr; }, 2000));
        };
        c.setShowHelp(true);
        shootSheet(QStringLiteral("help"), QSize(560, 520));
        // Asking the content's links for the translation languages pane brings up a sheet, shot as
        // help-translation.
        a.window().content().links().openSystemSettings(SettingsPane::translationLanguages);
        shootSheet(QStringLiteral("help-translation"), QSize(560, 520));
        c.setShowPrivacy(true);
        shootSheet(QStringLiteral("privacy"), QSize(520, 440));
        // Tab from 关闭 to the text, which the arrows scroll: the text framed.
        c.setShowPrivacy(true);
        QVERIFY(QTest::qWaitFor([&sheets] { return sheets.current() != nullptr; }, 2000));
        sheets.current()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheets.current()));
        QTest::keyClick(sheets.current()->windowHandle(), Qt::Key_Tab);
        shootSheet(QStringLiteral("privacy-focus-text"), QSize(520, 440));
        c.setShowDiagnostics(true);
        shootSheet(QStringLiteral("diagnostics-idle"), QSize(560, 460));
        // Listening on the microphone with a level fed before the diagnostics open again, so the
        // second diagnostics shot is taken while listening.
        a.listen(AudioSource::microphone);
        a.feed(AudioChannel::mic, -14);
        c.setShowDiagnostics(true);
        shootSheet(QStringLiteral("diagnostics-listening"), QSize(560, 460));
        auto stop = c.stop();
        Rig::pump();
    }
};

QTEST_MAIN(TestGallery)
#include "tst_Gallery.moc"
