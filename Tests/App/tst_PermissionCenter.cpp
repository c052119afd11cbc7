/*
 * Tests PermissionCenter, which gathers the readiness of the microphone, speech, screen, speech
 * model and translation pack into statuses that start unknown and are filled in by refresh and the
 * request calls. Each test builds a Fixture whose fakes stand in for the sound-server probe,
 * speech engine, translation engine, clock and desktop, so probe answers, delays and model
 * downloads are driven by advancing the manual clock. Row tables map sound-server layouts and
 * locales to expected statuses. Other tests follow the screen watch, which probes again once a
 * second after a request, and the polling of download progress, and check that both stop and leave
 * no sleepers.
 */
#include "App/PermissionCenter.h"
#include "Platform/Core/ManualClock.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/PermissionProbe.h"
#include "Platform/Desktop/SettingsPane.h"
#include "Platform/Translation/FakeTranslationEngine.h"
#include "Support/FakePermissionProbe.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/LogWatch.h"
#include "Support/PulseTestServer.h"
#include "Support/SettingsText.h"

#include <QSignalSpy>
#include <QtTest>

using Status = PermissionCenter::Status;

namespace {

using FakeProbe = FakePermissionProbe;

// Records by name each settings pane the centre asks to open, and answers with hasSoundSettings,
// so a test can make opening fail.
class FakeDesktop final : public DesktopLinks {
public:
    bool hasSoundSettings = true;
    QStringList opened;
    bool openSystemSettings(SettingsPane pane) override
    {
        opened << settingsPaneName(pane);
        return hasSoundSettings;
    }
};

// A translation engine whose readiness answer takes a second of the manual clock.
class SlowEngine final : public TranslationEngine {
public:
    explicit SlowEngine(Clock &clock) : m_clock(clock) {}
    QString name() const override { return QStringLiteral("慢"); }
    // Sleeps one second on the shared clock before answering installed, so the pack answer arrives
    // later than a delayed probe.
    QCoro::Task<LanguageAvailability::Status> readiness() override
    {
        QCoro::Task<> wait = m_clock.sleep(1.0);
        co_await wait;
        co_return LanguageAvailability::Status::installed;
    }
    QCoro::Task<> prepare() override { co_return; }
    QCoro::Task<QString> translate(QString text) override { co_return text; }

private:
    Clock &m_clock;
};

// Members are built in declaration order, so the clock, probe, speech engine, translation and
// desktop all exist before centre is given pointers to them.
struct Fixture {
    ManualClock clock;
    FakeProbe probe{clock};
    FakeSpeechEngine speech;
    std::shared_ptr<TranslationEngine> translation = std::make_shared<FakeTranslationEngine>(clock);
    FakeDesktop desktop;
    // The translation service is a lambda that reads the translation member at each call, so
    // assigning a new engine before a refresh, as the slow-engine test does, changes which engine
    // the centre asks.
    PermissionCenter centre{
        PermissionCenter::Services{&probe, &speech, [this] { return translation; }, &clock, &desktop}};

    // Valid only while translation still holds the FakeTranslationEngine made above.
    FakeTranslationEngine &fakeTranslation() { return static_cast<FakeTranslationEngine &>(*translation); }
};

} // namespace

class TestPermissionCenter : public QObject {
    Q_OBJECT

private slots:
    void startsUnknown()
    {
        Fixture f;
        QCOMPARE(f.centre.microphone(), Status::unknown);
        QCOMPARE(f.centre.speech(), Status::unknown);
        QCOMPARE(f.centre.screen(), Status::unknown);
        QCOMPARE(f.centre.speechModelInstalled(), std::nullopt);
        QCOMPARE(f.centre.translationPackInstalled(), std::nullopt);
        QCOMPARE(f.centre.modelProgress(), std::nullopt);
        QVERIFY(!f.centre.checking());
        QVERIFY(!f.centre.coreReady());
        QCOMPARE(QString::fromLatin1(vornalisShowOnboarding), QStringLiteral("vornalis.showOnboarding"));
    }

    void refreshReadsTheSoundServer_data()
    {
        QTest::addColumn<PulseServerInfo>("server");
        QTest::addColumn<Status>("microphone");
        QTest::addColumn<Status>("screen");
        QTest::addColumn<bool>("coreReady");

        // Both devices exist, but the default source is the sink's monitor, which must not count
        // as a microphone.
        PulseServerInfo monitorAsDefaultSource = FakeProbe::devices(true, true);
        monitorAsDefaultSource.defaultSourceName = QStringLiteral("out.monitor");
        monitorAsDefaultSource.defaultSourceIsMonitor = true;
        // No devices, only a connection error, as when no sound server runs.
        PulseServerInfo noServer;
        noServer.error = QStringLiteral("Connection refused");

        // In these rows the core is ready exactly when the microphone is granted; a missing
        // monitor leaves the screen undetermined without making the core unready.
        QTest::newRow("input and monitor")
            << FakeProbe::devices(true, true) << Status::granted << Status::granted << true;
        QTest::newRow("no default source")
            << FakeProbe::devices(false, true) << Status::notDetermined << Status::granted << false;
        QTest::newRow("default source is only a monitor")
            << monitorAsDefaultSource << Status::notDetermined << Status::granted << false;
        QTest::newRow("sink without monitor: not refused")
            << FakeProbe::devices(true, false) << Status::granted << Status::notDetermined << true;
        QTest::newRow("no sound server") << noServer << Status::denied << Status::notDetermined << false;
    }

    void refreshReadsTheSoundServer()
    {
        QFETCH(PulseServerInfo, server);
        Fixture f;
        f.probe.info = server;

        QCoro::waitFor(f.centre.refresh(settingsText(u"en-US")));

        QTEST(f.centre.microphone(), "microphone");
        QTEST(f.centre.screen(), "screen");
        // Speech is granted in every row, whatever the sound server reports.
        QCOMPARE(f.centre.speech(), Status::granted);
        QTEST(f.centre.coreReady(), "coreReady");
        QVERIFY(!f.centre.checking());
    }

    void refreshReadsTheAssets_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<LanguageAvailability::Status>("pack");
        QTest::addColumn<bool>("modelInstalled");
        QTest::addColumn<bool>("packInstalled");

        using Pack = LanguageAvailability::Status;
        // In these rows a locale matches an installed model after underscores become hyphens and
        // case is ignored, but not across regions; the pack counts as installed only when
        // readiness answers installed.
        QTest::newRow("en_US finds en-US") << "en_US" << QStringList{"en-US"} << Pack::installed << true << true;
        QTest::newRow("other spelling on disk") << "en-US" << QStringList{"en-us"} << Pack::installed << true << true;
        QTest::newRow("only another region") << "en-GB" << QStringList{"en-US"} << Pack::installed << false << true;
        QTest::newRow("Chinese: no model, the engine still ready")
            << "zh-CN" << QStringList{"en-US"} << Pack::installed << false << true;
        QTest::newRow("French: no model, the engine not ready")
            << "fr-FR" << QStringList{"en-US"} << Pack::supported << false << false;
        QTest::newRow("pack supported, not installed")
            << "en-US" << QStringList{"en-US"} << Pack::supported << true << false;
        QTest::newRow("pack unsupported") << "en-US" << QStringList{} << Pack::unsupported << false << false;
    }

    void refreshReadsTheAssets()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, installed);
        QFETCH(LanguageAvailability::Status, pack);
        Fixture f;
        f.speech.installed = installed;
        f.fakeTranslation().setReadiness(pack);

        QCoro::waitFor(f.centre.refresh(locale));

        QFETCH(bool, modelInstalled);
        QFETCH(bool, packInstalled);
        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(modelInstalled));
        QCOMPARE(f.centre.translationPackInstalled(), std::optional<bool>(packInstalled));
    }

    void refreshPublishesEachStatusWhenKnown()
    {
        Fixture f;
        // The probe answers after 0.5 s and the slow engine a second later, so the statuses can be
        // watched filling in one by one.
        f.probe.delay = 0.5;
        f.translation = std::make_shared<SlowEngine>(f.clock);
        QSignalSpy checking(&f.centre, &PermissionCenter::checkingChanged);

        QCoro::Task<> refresh = f.centre.refresh(settingsText(u"en-US"));
        QVERIFY(f.centre.checking());
        QCOMPARE(f.centre.microphone(), Status::unknown);

        f.clock.advance(0.5); // the sound server answered; the pack is still being asked
        QCOMPARE(f.centre.microphone(), Status::granted);
        QCOMPARE(f.centre.speech(), Status::granted);
        QCOMPARE(f.centre.screen(), Status::granted);
        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(true));
        QCOMPARE(f.centre.translationPackInstalled(), std::nullopt);
        QVERIFY(f.centre.checking());

        f.clock.advance(1.0);
        QVERIFY(refresh.isReady());
        QCOMPARE(f.centre.translationPackInstalled(), std::optional<bool>(true));
        QVERIFY(!f.centre.checking());
        // Once for checking turning on and once for turning off, not once per status.
        QCOMPARE(checking.count(), 2);
    }

    void requestsReadAgain()
    {
        Fixture f;
        f.probe.info = FakeProbe::devices(false, true);
        QCoro::waitFor(f.centre.refresh(settingsText(u"en-US")));
        QCOMPARE(f.centre.microphone(), Status::notDetermined);

        f.probe.info = FakeProbe::devices(true, true); // a headset was plugged in
        // requestMicrophone probes again rather than reusing the refresh result.
        QCoro::waitFor(f.centre.requestMicrophone());
        QCOMPARE(f.centre.microphone(), Status::granted);

        // A fresh centre grants speech on request with no refresh first.
        Fixture fresh;
        QCoro::waitFor(fresh.centre.requestSpeech());
        QCOMPARE(fresh.centre.speech(), Status::granted);
    }

    void requestScreenWhenGranted()
    {
        Fixture f;
        // With the fixture's default devices no settings pane opens; the status is set only after
        // a second of clock, and once it is granted the watch ends, leaving no sleeper.
        f.centre.requestScreen();
        QVERIFY(f.desktop.opened.isEmpty());
        QCOMPARE(f.centre.screen(), Status::unknown);

        f.clock.advance(0.5);
        QCOMPARE(f.centre.screen(), Status::unknown);
        f.clock.advance(0.5);
        QCOMPARE(f.centre.screen(), Status::granted);
        QCOMPARE(f.clock.sleeperCount(), 0);
    }

    void requestScreenWhenRefused()
    {
        Fixture f;
        f.probe.info = FakeProbe::devices(true, false);
        f.desktop.hasSoundSettings = false;
        LogWatch log;

        // Without a sink monitor the request opens the computer-audio pane; since the desktop
        // reports no sound settings, a warning names that pane.
        f.centre.requestScreen();
        QCOMPARE(f.desktop.opened, QStringList{settingsPaneName(SettingsPane::computerAudio)});
        QCOMPARE(log.messages(), QStringList{QStringLiteral("⚠️ 没有找到系统的声音设置，未能打开: ")
                                             + settingsPaneName(SettingsPane::computerAudio)});

        f.clock.advance(4.0);
        QCOMPARE(f.centre.screen(), Status::unknown);
        f.probe.info = FakeProbe::devices(true, true); // the user chose an output with a monitor
        f.clock.advance(1.0);
        QCOMPARE(f.centre.screen(), Status::granted);
        // One probe at the request plus one for each of the five seconds that passed; the change
        // made between 4 s and 5 s is caught by the check at 5 s.
        QCOMPARE(f.probe.calls, 1 + 5);
    }

    void screenWatchGivesUpAfterSixtyChecks()
    {
        Fixture f;
        f.probe.info = FakeProbe::devices(true, false);
        f.centre.requestScreen();

        // The watch checks once a second: after 59 s one sleeper still waits, and the 60th check,
        // at 60 s, is its last.
        f.clock.advance(59.0);
        QCOMPARE(f.clock.sleeperCount(), 1);
        f.clock.advance(1.0);
        QCOMPARE(f.clock.sleeperCount(), 0);
        QCOMPARE(f.probe.calls, 1 + 60);
        QCOMPARE(f.centre.screen(), Status::unknown);

        // After the watch has given up, a monitor that appears later is not noticed.
        f.probe.info = FakeProbe::devices(true, true);
        f.clock.advance(5.0);
        QCOMPARE(f.centre.screen(), Status::unknown);
    }

    void screenWatchEndsWithTheCentre()
    {
        auto f = std::make_unique<Fixture>();
        f->probe.info = FakeProbe::devices(true, false);
        f->centre.requestScreen();
        ManualClock &clock = f->clock;
        // A second centre shares the fixture's probe and clock and has an empty translation
        // service; each requestScreen probes once, which gives the 2 calls made before the clock
        // moves.
        auto centre = std::make_unique<PermissionCenter>(
            PermissionCenter::Services{&f->probe, &f->speech, {}, &clock, &f->desktop});
        centre->requestScreen();
        // Destroying this centre must end its watch; otherwise its sleeper would probe again at 1
        // s.
        centre.reset();
        clock.advance(1.0);
        QCOMPARE(f->probe.calls, 2 + 1); // only the watch of the centre that still exists checks
    }

    void downloadOfAnInstalledModel()
    {
        Fixture f;
        QSignalSpy progress(&f.centre, &PermissionCenter::modelProgressChanged);

        // The locale is passed with an underscore and reserved as en-US; an already installed
        // model needs no download, so progress never changes.
        QCoro::waitFor(f.centre.downloadSpeechModel(settingsText(u"en_US")));

        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(true));
        QCOMPARE(f.centre.modelProgress(), std::nullopt);
        QCOMPARE(progress.count(), 0);
        QCOMPARE(f.speech.reserved, QStringList{QStringLiteral("en-US")});
    }

    void downloadOfALocaleWithoutModel()
    {
        // No model can be had for Chinese here; that must not read as installed.
        Fixture f;
        LogWatch log;

        // The speech engine's reason is logged after the fixed prefix, and progress returns to
        // none.
        QCoro::waitFor(f.centre.downloadSpeechModel(settingsText(u"zh-CN")));

        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(false));
        QCOMPARE(f.centre.modelProgress(), std::nullopt);
        QVERIFY(log.messages().contains(QStringLiteral("❌ 引导页下载识别模型失败: 没有 zh-CN 的模型")));
    }

    void downloadProgress_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("installedAfter");
        QTest::newRow("succeeds") << QString() << true;
        QTest::newRow("fails") << QStringLiteral("网络断开") << false;
    }

    void downloadProgress()
    {
        QFETCH(QString, failure);
        Fixture f;
        // With no model installed and a pending request, the download stays open until the test
        // completes it.
        f.speech.installed = {};
        f.speech.request = std::make_shared<FakeSpeechEngine::Request>();
        QCoro::waitFor(f.centre.refresh(settingsText(u"en-US")));
        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(false));
        QVariantList seen;
        connect(&f.centre, &PermissionCenter::modelProgressChanged, this,
                [&] { seen << (f.centre.modelProgress() ? QVariant(*f.centre.modelProgress()) : QVariant()); });
        LogWatch log;

        QCoro::Task<> download = f.centre.downloadSpeechModel(settingsText(u"en-US"));
        QCOMPARE(f.centre.modelProgress(), std::optional<double>(0.0));
        // Progress is read from the request every 0.25 s of clock: the 0.4 set here is not seen at
        // 0.2 s but is seen at 0.25 s, and 0.9 is seen at 0.5 s.
        f.speech.request->fraction = 0.4;
        f.clock.advance(0.2);
        QCOMPARE(f.centre.modelProgress(), std::optional<double>(0.0));
        f.clock.advance(0.05);
        QCOMPARE(f.centre.modelProgress(), std::optional<double>(0.4));
        f.speech.request->fraction = 0.9;
        f.clock.advance(0.25);
        QCOMPARE(f.centre.modelProgress(), std::optional<double>(0.9));

        // An empty string completes the request successfully; any other text is the failure
        // reason, which is logged after the fixed prefix.
        f.speech.request->complete(failure);
        QTRY_VERIFY(download.isReady());
        QCOMPARE(f.centre.modelProgress(), std::nullopt);
        QFETCH(bool, installedAfter);
        QCOMPARE(f.centre.speechModelInstalled(), std::optional<bool>(installedAfter));
        const QString failureLine = QStringLiteral("❌ 引导页下载识别模型失败: ") + failure;
        QCOMPARE(log.messages().contains(failureLine), !failure.isEmpty());

        f.clock.advance(1.0); // the progress task has ended and writes nothing more
        // The signal fires twice while progress is still 0.0, once for each later value, and once
        // more when progress is cleared.
        QCOMPARE(seen, (QVariantList{0.0, 0.0, 0.4, 0.9, QVariant()}));
        QCOMPARE(f.clock.sleeperCount(), 0);
    }

    void realSoundServerGrantsBoth()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        ManualClock clock;
        FakeSpeechEngine speech;
        FakeDesktop desktop;
        auto translation = std::make_shared<FakeTranslationEngine>(clock);
        // No probe is given, so the centre reads the test sound server itself.
        PermissionCenter centre(
            PermissionCenter::Services{nullptr, &speech, [&] { return translation; }, &clock, &desktop});

        QCoro::waitFor(centre.refresh(settingsText(u"en-US")));
        QCOMPARE(centre.microphone(), Status::granted);
        QCOMPARE(centre.screen(), Status::granted);
        QVERIFY(centre.coreReady());

        // With the server gone the centre reads like the no-sound-server row: microphone denied,
        // screen undetermined.
        server.stop();
        QCoro::waitFor(centre.refresh(settingsText(u"en-US")));
        QCOMPARE(centre.microphone(), Status::denied);
        QCOMPARE(centre.screen(), Status::notDetermined);
    }
};

QTEST_GUILESS_MAIN(TestPermissionCenter)
#include "tst_PermissionCenter.moc"
