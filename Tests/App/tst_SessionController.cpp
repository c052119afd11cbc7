/*
 * Tests SessionController by building it from the fakes' Rig, which supplies fake permissions,
 * overlay, gate, hot key, transcribers, captures, recorders and clock, and records what was built
 * and what was started, stopped or finished. Each test drives the controller's public calls, such
 * as start, stop, pause, resume, apply, setOverlayVisible and the hot key action. It then checks
 * state, status text, alerts, the log lines written since a logLines() snapshot, and the fake
 * objects. Latches hold a fake asynchronous step open, such as a gate prepare or a transcriber
 * start or stop, so a test can observe the controller mid-start or mid-stop before it releases the
 * latch. Rig::pump runs work the controller queued as a task.
 */
#include "App/SessionFakes.h"
#include "Audio/CaptureError.h"
#include "Support/SettingsText.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

class TestSessionController : public QObject {
    Q_OBJECT

private slots:
    // Fixes what construction guarantees: the order in which services are built, the default hot
    // key, and every observable field starting idle, empty, zero or at its floor value.
    void newControllerIsIdleWithItsDefaults()
    {
        Rig rig;
        // The snapshot is taken before make(), so logSince at the end sees every line written from
        // construction onward.
        const QStringList before = logLines();
        SessionController &c = rig.make();
        // rig.built lists the factory calls in order, so this also pins that permissions are built
        // before the overlay, the gate and the hot key.
        QCOMPARE(rig.built, (QStringList{"permissions", "overlay", "vad", "hotKey"}));
        QVERIFY(c.translator());
        QVERIFY(c.history() && c.glossary() && c.vocab());
        QCOMPARE(rig.hotKeyCode, 37);
        QCOMPARE(rig.hotKeyModifiers, 2304);
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.source(), AudioSource::both);
        QCOMPARE(c.statusMessage(), QStringLiteral("准备就绪"));
        // -90 dB is the level shown with no audio; stop resets to the same value (see
        // stopSavesAndClearsTheConversation).
        QCOMPARE(c.levelDB(), -90.0f);
        QCOMPARE(c.elapsed(), 0.0);
        QVERIFY(!c.alert());
        QVERIFY(!c.overlayVisible());
        QVERIFY(!c.overlay()->hasPanel());
        QVERIFY(!c.silentHint() && !c.lastTranslateLatency() && !c.modelDownloadProgress() && !c.translationConfig());
        QVERIFY(!c.standby() && !c.recognitionActive() && !c.showDiagnostics() && !c.showOnboarding());
        QCOMPARE(c.onboardingPage(), 0);
        QCOMPARE(c.reviewRequest(), 0);
        QCOMPARE(c.openRequest(), (SessionOpenRequest{QStringLiteral("readback"), 0}));
        QVERIFY(!c.hasTranscriber(AudioChannel::mic) && !c.hasRecorder() && c.channelHandlerCount() == 0);
        // The strip is neither shown nor hidden by construction.
        Rig::pump();
        // Pumping first lets any deferred overlay work write its line, so the absence of a strip
        // line proves construction neither shows nor hides it.
        QVERIFY(!logSince(before).join('\n').contains(QStringLiteral("悬浮字幕条")));
        // Mic comes before system, and the tests rely on this order: transcriber and capture index
        // 0 is the mic, index 1 the system.
        QCOMPARE(SessionController::channels(AudioSource::both),
                 (QList<AudioChannel>{AudioChannel::mic, AudioChannel::system}));
    }

    void scenePresetsApplyOnlyWhileIdle_data()
    {
        QTest::addColumn<ScenePreset>("preset");
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("status");
        // Video is the only preset that shows the strip and the only one that selects system
        // audio.
        QTest::newRow("video") << ScenePreset::video << AudioSource::system << true
                               << QStringLiteral("场景：看视频 / 直播");
        QTest::newRow("meeting") << ScenePreset::meeting << AudioSource::both << false << QString();
        QTest::newRow("conversation") << ScenePreset::conversation << AudioSource::microphone << false << QString();
        QTest::newRow("practice") << ScenePreset::practice << AudioSource::microphone << false << QString();
    }

    void scenePresetsApplyOnlyWhileIdle()
    {
        QFETCH(ScenePreset, preset);
        QFETCH(AudioSource, source);
        QFETCH(bool, strip);
        QFETCH(QString, status);
        Rig rig;
        SessionController &c = rig.make();
        // Every non-video preset selects a source other than system, so switching to system first
        // makes its change observable; for video the default source, both, already differs.
        if (preset != ScenePreset::video)
            c.setSource(AudioSource::system);
        QStringList before = logLines();
        c.apply(preset);
        QCOMPARE(c.source(), source);
        QCOMPARE(c.overlayVisible(), strip);
        QCOMPARE(c.overlay()->hasPanel(), strip);
        // The status is always the fixed prefix plus the preset's title; the row's status then
        // pins the whole text where one is given.
        QCOMPARE(c.statusMessage(), QStringLiteral("场景：") + title(preset));
        if (!status.isEmpty())
            QCOMPARE(c.statusMessage(), status);
        // A hidden strip is hidden again, with its closing line written again.
        const QString stripLine = strip ? QStringLiteral("悬浮字幕条已打开") : QStringLiteral("悬浮字幕条已关闭");
        // Exactly two lines in this order: the strip line, then the preset line. An already hidden
        // strip still writes its closing line, as everyOverlayAssignmentShowsOrHides shows.
        QCOMPARE(logSince(before), (QStringList{stripLine, QStringLiteral("应用场景预设 ") + rawValue(preset)}));

        // Once listening, apply is ignored: the source stays microphone and nothing is logged.
        rig.startListening(AudioSource::microphone);
        QCOMPARE(c.state(), SessionState::listening);
        before = logLines();
        c.apply(ScenePreset::video);
        QCOMPARE(c.source(), AudioSource::microphone);
        QCOMPARE(logSince(before), QStringList());
    }

    void everyOverlayAssignmentShowsOrHides()
    {
        Rig rig;
        SessionController &c = rig.make();
        // The spy counts notifications; every assignment notifies, even one that repeats the
        // current value.
        QSignalSpy spy(&c, &SessionController::overlayVisibleChanged);
        const QStringList before = logLines();
        c.setOverlayVisible(true);
        c.setOverlayVisible(true);
        c.setOverlayVisible(false);
        c.setOverlayVisible(false);
        QCOMPARE(spy.count(), 4);
        // Three lines for four calls: a repeated show writes no line, but a repeated hide writes
        // its closing line again.
        QCOMPARE(logSince(before), (QStringList{"悬浮字幕条已打开", "悬浮字幕条已关闭", "悬浮字幕条已关闭"}));
    }

    // The hot key starts from idle, pauses while listening and resumes while paused.
    void hotKeyActsOnTheState()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.hotKeyAction();
        // The start is queued, so the state changes only after the pump.
        QCOMPARE(c.state(), SessionState::idle); // the start runs as a task
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        rig.hotKeyAction();
        QCOMPARE(c.state(), SessionState::paused);
        rig.hotKeyAction();
        QCOMPARE(c.state(), SessionState::listening);

        // While preparing it does nothing.
        Rig second;
        // The latch holds the gate's prepare open, which keeps the second controller in preparing.
        Latch latch;
        SessionController &d = second.make();
        second.gate->prepareLatch = &latch;
        d.startTapped();
        Rig::pump();
        QCOMPARE(d.state(), SessionState::preparing);
        // While preparing, the hot key neither changes the state nor starts a second prepare;
        // prepares stays at 1.
        second.hotKeyAction();
        Rig::pump();
        QCOMPARE(d.state(), SessionState::preparing);
        QCOMPARE(second.gate->prepares, 1);
        // Opening the latch completes the prepare at once, so listening is reached without another
        // pump.
        latch.open();
        QCOMPARE(d.state(), SessionState::listening);
    }

    void worksWithoutAHotKey()
    {
        Rig rig;
        // With registration failing, the controller reports no hot key but can still start.
        rig.hotKeyRegisters = false;
        SessionController &c = rig.make();
        QVERIFY(!c.hasHotKey());
        rig.startListening(AudioSource::microphone);
        QCOMPARE(c.state(), SessionState::listening);
    }

    // Calls made out of their state are ignored: in idle, pause, resume and stop log nothing and
    // stop returns a finished task.
    void operationsOutOfTheirStateAreSilent()
    {
        Rig rig;
        SessionController &c = rig.make();
        QStringList before = logLines();
        c.pause();
        c.resume();
        auto stopped = c.stop();
        QVERIFY(stopped.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(logSince(before), QStringList());

        rig.startListening(AudioSource::both);
        before = logLines();
        QSignalSpy states(&c, &SessionController::stateChanged);
        // While listening, a second start and a resume change nothing; the transcriber count stays
        // 2, so no new ones were made.
        auto again = c.start();
        c.resume();
        QCOMPARE(rig.transcribers.size(), size_t(2));
        c.pause();
        auto whilePaused = c.start();
        c.pause();
        // Only the first pause emits stateChanged; the start and the pause made while paused do
        // nothing, and only one pause line is logged.
        QCOMPARE(states.count(), 1);
        QCOMPARE(logSince(before), QStringList{"暂停"});
        QCOMPARE(rig.gate->prepares, 1);
    }

    void refusedSpeechPermissionEndsBeforeAnythingIsMade()
    {
        Rig rig;
        SessionController &c = rig.make();
        // The segment added here is gone after the refused start, so the store is cleared on this
        // path too, although no recorder, transcriber, capture or gate prepare is made.
        c.store()->appendSegment(Segment{});
        rig.permissions->speech = false;
        rig.startListening(AudioSource::both);
        QCOMPARE(c.state(), SessionState::idle);
        // The alert carries both the message and the settings pane it links to.
        QCOMPARE(c.alert(),
                 (AppAlert{QStringLiteral("需要「语音识别」权限才能转文字。"), SettingsPane::speechRecognition}));
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
        QVERIFY(c.store()->segments().isEmpty());
        QCOMPARE(c.elapsed(), 0.0);
        QVERIFY(rig.recorders.empty());
        QVERIFY(rig.transcribers.empty());
        QCOMPARE(rig.gate->prepares, 0);
    }

    // Three cases: a refused microphone alongside system audio, a refused microphone alone, and
    // capture turned off.
    void microphonePermissionIsAskedOnlyForTheMicrophoneAlone()
    {
        {
            Rig rig;
            SessionController &c = rig.make();
            rig.permissions->microphone = false;
            rig.startListening(AudioSource::both);
            // With both sources, a refused microphone is not asked for and listening still starts
            // with two captures.
            QCOMPARE(rig.permissions->microphoneAsks, 0);
            QCOMPARE(c.state(), SessionState::listening);
            QCOMPARE(c.statusMessage(), QStringLiteral("同时听：你 + 电脑"));
            QCOMPARE(rig.captures.size(), size_t(2));
            // captures[0] is the microphone capture, and it is opened with echo cancellation
            // requested.
            QCOMPARE(rig.captures[0]->echoCancellation, std::optional<bool>(true));
        }
        {
            Rig rig;
            SessionController &c = rig.make();
            rig.permissions->microphone = false;
            rig.startListening(AudioSource::microphone);
            // With the microphone alone, it is asked for once; the start fails and raises the
            // microphone alert.
            QCOMPARE(rig.permissions->microphoneAsks, 1);
            QCOMPARE(c.state(), SessionState::idle);
            QCOMPARE(c.alert()->message, QStringLiteral("需要「麦克风」权限才能听到你说话。"));
        }
        {
            // Without capture nothing is asked, yet the gate is prepared and the transcribers start.
            Rig rig;
            SessionController &c = rig.make();
            rig.permissions->speech = false;
            // With capture disabled, no permission is asked even though speech is refused, and
            // audio enters only through the one channel handler.
            c.setCaptureDisabled(true);
            const QStringList before = logLines();
            rig.startListening(AudioSource::microphone);
            QCOMPARE(rig.permissions->speechAsks + rig.permissions->microphoneAsks, 0);
            QCOMPARE(rig.gate->prepares, 1);
            QVERIFY(rig.transcribers.at(0)->started);
            QVERIFY(rig.captures.empty());
            QVERIFY(!c.hasMicrophoneCapture());
            QCOMPARE(c.channelHandlerCount(), 1);
            QVERIFY(logSince(before).contains(
                QStringLiteral("capture=0：只建处理链，不开麦克风/系统采集（音频只从 feed 进来）")));
        }
    }

    // Rows map a system capture's start error to an alert. The same kind of description yields the
    // refused-permission text when system audio is used alone, but the generic failure text for
    // both sources. The capitalised row also gets the generic text. With preflight reporting
    // permission granted, a TCC description gives the stale-record text. link says whether the
    // alert carries a settings pane.
    void captureFailuresRaiseTheirAlert_data()
    {
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("link");
        const QString refused =
            QStringLiteral("需要「屏幕录制与系统录音」权限才能听到电脑里的声音。授权后请退出 App 重开一次。");
        const QString stale =
            QString::fromUtf8("系统显示已授权，但这个 App "
                              "拿不到「屏幕录制与系统录音」权限\u2014\u2014通常是重装或更新后系统里留了旧记录。"
                              "打开设置，在列表里选中「闻澜」，点「\u2212」移除，再重新打开 App 授权一次。");
        QTest::newRow("declined, system") << AudioSource::system << "x"
                                          << "The user declined TCCs" << false << refused << true;
        QTest::newRow("TCC, preflight yes") << AudioSource::system << "x"
                                            << "TCC says no" << true << stale << true;
        QTest::newRow("access refused") << AudioSource::system << "refused"
                                        << "无法开始" << false << refused << true;
        QTest::newRow("declined, both") << AudioSource::both << "x"
                                        << "declined" << false << "启动失败：declined" << false;
        QTest::newRow("other") << AudioSource::system << "x"
                               << "Declined" << false << "启动失败：Declined" << false;
    }

    void captureFailuresRaiseTheirAlert()
    {
        QFETCH(AudioSource, source);
        QFETCH(QString, domain);
        QFETCH(QString, description);
        QFETCH(bool, preflight);
        QFETCH(QString, message);
        QFETCH(bool, link);
        Rig rig;
        SessionController &c = rig.make();
        rig.permissions->preflight = preflight;
        // The hook runs for each capture with its microphone flag. Only the system capture fails,
        // so with both sources the microphone capture has already started and the teardown must
        // stop it.
        rig.prepareCapture = [&](Capture &capture, bool microphone) {
            if (!microphone)
                capture.startError =
                    domain == QLatin1String("refused")
                        ? std::make_exception_ptr(CaptureError(CaptureError::Kind::accessRefused, description))
                        : std::make_exception_ptr(DomainError(domain, description));
        };
        rig.startListening(source);
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.alert()->message, message);
        QCOMPARE(c.alert()->settingsPane.has_value(), link);
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
        // Whatever had started is stopped by the teardown.
        for (Transcriber *t : rig.transcribers)
            QVERIFY(t->stopped);
        if (source == AudioSource::both)
            QVERIFY(rig.captures.at(0)->stopped);
        QVERIFY(!c.hasMicrophoneCapture() && !c.hasSystemCapture() && c.channelHandlerCount() == 0);
    }

    void failedSecondTranscriberLeavesNothingBehind()
    {
        Rig rig;
        SessionController &c = rig.make();
        // The hook gets each transcriber with its index; index 1, the system one, fails to start.
        rig.prepareTranscriber = [](Transcriber &t, int index) {
            // The first one hands audio to the recorder while starting, as a real one may.
            if (index == 1)
                t.startError = std::make_shared<std::runtime_error>("模型不可用");
        };
        c.setSource(AudioSource::both);
        auto task = c.start();
        // No latch is set, so the failure and its teardown finish before start() returns.
        QVERIFY(task.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        // The alert text is the generic prefix plus the error's message, with no settings pane.
        QCOMPARE(c.alert(), (AppAlert{QStringLiteral("启动失败：模型不可用"), std::nullopt}));
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
        QVERIFY(rig.transcribers.at(0)->stopped);
        QVERIFY(!c.hasTranscriber(AudioChannel::mic) && !c.hasTranscriber(AudioChannel::system));
        QVERIFY(rig.recorders.at(0)->finished);
        QVERIFY(!c.hasRecorder());
        QVERIFY(rig.captures.empty());
    }

    void failedStartRemovesItsRawRecordings()
    {
        Rig rig;
        SessionController &c = rig.make();
        Latch stopping;
        // Every transcriber's stop waits on the latch, so the teardown stays pending.
        rig.prepareTranscriber = [&](Transcriber &t, int) { t.stopLatch = &stopping; };
        // The transcriber has already written audio when the capture start fails.
        rig.prepareCapture = [&](Capture &capture, bool) {
            // Audio appended through the first transcriber creates one raw file before the capture
            // start fails.
            rig.transcribers.at(0)->append(buffer(-20, 1));
            QCOMPARE(rig.rawFiles().size(), 1);
            capture.startError = std::make_exception_ptr(DomainError(QStringLiteral("x"), QStringLiteral("设备忙")));
        };
        c.setSource(AudioSource::microphone);
        auto task = c.start();
        // The state and the alert are set at once, and the raw file is removed and the recorder
        // finished before the teardown completes.
        QVERIFY(!task.isReady()); // the teardown waits for the transcriber to stop
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.alert()->message, QStringLiteral("启动失败：设备忙"));
        QCOMPARE(rig.rawFiles(), QStringList());
        QVERIFY(rig.recorders.at(0)->finished && !c.hasRecorder());
        // Late audio after the finish is dropped; no file comes back.
        rig.transcribers.at(0)->append(buffer(-20, 2));
        QCOMPARE(rig.rawFiles(), QStringList());
        stopping.open();
        QVERIFY(task.isReady());
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
    }

    void stopWhilePreparingLeavesNothingRunning()
    {
        Rig rig;
        SessionController &c = rig.make();
        Latch starting;
        // Only the system transcriber's start is held, which keeps the start in preparing.
        rig.prepareTranscriber = [&](Transcriber &t, int index) {
            if (index == 1)
                t.startLatch = &starting;
        };
        c.setSource(AudioSource::both);
        auto start = c.start();
        QCOMPARE(c.state(), SessionState::preparing);
        QVERIFY(starting.waiting());
        // Stop during preparing finishes at once: idle, recorder finished, and both captures
        // stopped.
        auto stop = c.stop();
        QVERIFY(stop.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        QVERIFY(rig.recorders.at(0)->finished);
        // The captures that started beside the loading end with the conversation.
        QCOMPARE(rig.captures.size(), std::size_t(2));
        QVERIFY(rig.captures.at(0)->stopped && rig.captures.at(1)->stopped);

        // When the held start later completes, it revives nothing. Both transcribers end stopped
        // with no ticker or handler, the empty-conversation status stands and no alert is raised,
        // so an abandoned start does not count as a failure.
        starting.open();
        QVERIFY(start.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        QVERIFY(rig.transcribers.at(0)->stopped && rig.transcribers.at(1)->stopped);
        QVERIFY(!c.hasTicker() && !c.hasTranscriber(AudioChannel::system) && c.channelHandlerCount() == 0);
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 没有识别出句子，未存入历史"));
        QVERIFY(!c.alert());
    }

    void recognisersLoadSideBySideWhileCaptureHoldsTheFirstWords()
    {
        Rig rig;
        SessionController &c = rig.make();
        Latch micLoad;
        Latch systemLoad;
        // Each recogniser's start waits on its own latch, so both are seen loading at the same
        // time.
        rig.prepareTranscriber = [&](Transcriber &t, int index) { t.startLatch = index == 0 ? &micLoad : &systemLoad; };
        c.setSource(AudioSource::both);
        auto start = c.start();
        // Both recognisers load at once, and both captures already run.
        QVERIFY(micLoad.waiting() && systemLoad.waiting());
        QVERIFY(c.hasMicrophoneCapture() && c.hasSystemCapture());
        // The third argument appears in the transcriber's fed list, so it marks each buffer; 1 and
        // 3 go to the mic, 2 to the system.
        rig.feed(AudioChannel::mic, -20, 1);
        rig.feed(AudioChannel::system, -20, 2);
        rig.feed(AudioChannel::mic, -20, 3);
        // One recogniser ready is not enough: the state stays preparing until both have loaded.
        systemLoad.open();
        QCOMPARE(c.state(), SessionState::preparing);
        micLoad.open();
        QVERIFY(start.isReady());
        QCOMPARE(c.state(), SessionState::listening);
        // What was said while they loaded reaches them first, in order.
        rig.feed(AudioChannel::mic, -20, 4);
        // Buffers held while loading reach each channel's transcriber first and in order, followed
        // by new audio: the mic gets 1, 3, then 4.
        QCOMPARE(rig.transcribers.at(0)->fed, (QList<float>{1, 3, 4}));
        QCOMPARE(rig.transcribers.at(1)->fed, (QList<float>{2}));
    }

    void newStartKeepsItsObjectsWhileAnOldFailureDrains()
    {
        Rig rig;
        SessionController &c = rig.make();
        Latch oldStop;
        // Only the first transcriber's stop is held, so the failed start's teardown stays pending
        // while the second start runs.
        rig.prepareTranscriber = [&](Transcriber &t, int index) {
            if (index == 0)
                t.stopLatch = &oldStop;
        };
        bool failCapture = true;
        rig.prepareCapture = [&](Capture &capture, bool) {
            // std::exchange makes only the first capture fail; every later capture starts.
            if (std::exchange(failCapture, false))
                capture.startError =
                    std::make_exception_ptr(DomainError(QStringLiteral("x"), QStringLiteral("设备忙")));
        };
        c.setSource(AudioSource::microphone);
        auto failed = c.start();
        QCOMPARE(c.state(), SessionState::idle);
        QVERIFY(!failed.isReady());

        auto second = c.start();
        QVERIFY(second.isReady());
        QCOMPARE(c.state(), SessionState::listening);
        // This line enters the translation queue of the new conversation; the checks below make
        // sure the old teardown leaves it there.
        rig.transcribers.at(1)->onFinal(QStringLiteral("New line"), 0, 1);
        oldStop.open();
        QVERIFY(failed.isReady());
        // The old teardown touched nothing of the new conversation.
        QCOMPARE(c.state(), SessionState::listening);
        QCOMPARE(c.statusMessage(), QStringLiteral("正在听你说"));
        QVERIFY(c.hasTranscriber(AudioChannel::mic) && c.hasMicrophoneCapture() && c.hasTicker() && c.hasRecorder());
        QCOMPARE(c.channelHandlerCount(), 1);
        QVERIFY(!rig.transcribers.at(1)->stopped);
        // Nor did it close the translation queue the new conversation uses.
        QCOMPARE(c.translator()->pending().size(), 1);
    }

    void pausesAreNotCounted()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        // Elapsed time counts only time spent listening: 10 s listened, then 20 s paused, still
        // reads 10.
        rig.clock.advance(10);
        QCOMPARE(c.elapsed(), 10.0);
        c.pause();
        rig.clock.advance(20);
        QCOMPARE(c.elapsed(), 10.0);
        c.resume();
        QCOMPARE(c.statusMessage(), QStringLiteral("正在听你说"));
        rig.clock.advance(5.2);
        // 10 + 5.2 = 15.2 s, shown as 15.0 while running, so the live value is given in whole
        // seconds.
        QCOMPARE(c.elapsed(), 15.0);
        c.pause();
        rig.clock.advance(7);
        auto stop = c.stop();
        QVERIFY(stop.isReady());
        // After stop the exact 15.2 s is kept; the 7 s paused before stopping are not counted.
        QCOMPARE(c.elapsed(), 15.2);
    }

    void stopSavesAndClearsTheConversation()
    {
        Rig rig;
        // Without archiving, and with one speaker, the analysis changes nothing.
        rig.settings.setKeepRecordings(false);
        SessionController &c = rig.make();
        rig.startListening(AudioSource::system);
        // The record id is fixed at start; the saved record must carry the same id.
        const QUuid recordID = *c.liveRecordID();
        rig.feed(AudioChannel::system, -20, 1);
        QCOMPARE(rig.rawFiles().size(), 1);
        Transcriber *t = rig.transcribers.at(0);
        // Of the lines delivered, the padded line is kept, the whitespace-only line is dropped and
        // the volatile text is never saved; with Third this gives 3 lines.
        t->onFinal(QStringLiteral(" Hello there "), 0.5, 1.5);
        t->onFinal(QStringLiteral("  "), 1.5, 1.6);
        t->onFinal(QStringLiteral("Second"), 2.0, 3.0);
        t->onVolatile(QStringLiteral("partial"));
        // The translator receives the line exactly as delivered, before trimming; only the saved
        // title is trimmed.
        QCOMPARE(c.translator()->pending().at(0).first, QStringLiteral(" Hello there "));
        // A line that the transcriber delivers while stopping still counts.
        t->whileStopping = [t] { t->onFinal(QStringLiteral("Third"), 3.0, 4.0); };
        rig.clock.advance(12);
        const QStringList before = logLines();
        auto stop = c.stop();
        QVERIFY(stop.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        // The count in the status includes Third, the line delivered while stopping.
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 3 句存入历史"));
        QCOMPARE(c.levelDB(), -90.0f);
        QVERIFY(!c.silentHint() && !c.modelDownloadProgress() && !c.recognitionActive() && !c.hasTicker());
        QVERIFY(!c.hasTranscriber(AudioChannel::system) && !c.hasSystemCapture() && !c.hasRecorder());
        QCOMPARE(c.channelHandlerCount(), 0);
        QVERIFY(!c.captureDisabled());
        QVERIFY(rig.captures.at(0)->stopped && t->stopped);
        // Without a translation session nothing is waited for; the lines wait for one after the
        // conversation (their translations go into the saved conversation).
        QCOMPARE(c.translator()->pending().size(), 3);
        QCOMPARE(c.translator()->waiting(), 3);
        // The end-of-session line is logged first, before anything else the stop writes.
        QCOMPARE(logSince(before).first(), QStringLiteral("结束会话"));

        QCOMPARE(c.history()->records().size(), 1);
        const SessionRecord &saved = c.history()->records().first();
        QCOMPARE(saved.id, recordID);
        QCOMPARE(saved.title, QStringLiteral("Hello there"));
        QCOMPARE(saved.sourceLabel, QStringLiteral("听电脑"));
        QCOMPARE(saved.segments.size(), 3);
        // Segment times are the transcriber's own times; with one channel, segments carry no
        // origin.
        QCOMPARE(saved.segments.at(0).time, 0.5);
        QVERIFY(!saved.segments.at(0).origin);
        QCOMPARE(saved.inProgress, std::optional<bool>(false));
        QVERIFY(!c.liveRecordID());
        // No raw recording outlives the conversation.
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    // A second stop while the first waits on the held transcriber stop returns a finished task and
    // logs nothing.
    void secondStopDuringTheFirstIsSilent()
    {
        Rig rig;
        SessionController &c = rig.make();
        Latch stopping;
        rig.prepareTranscriber = [&](Transcriber &t, int) { t.stopLatch = &stopping; };
        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Hello"), 0, 1);
        auto first = c.stop();
        const QStringList before = logLines();
        auto second = c.stop();
        QVERIFY(second.isReady());
        QCOMPARE(logSince(before), QStringList());
        stopping.open();
        // The first stop completes normally once released and saves exactly one record.
        QVERIFY(first.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.history()->records().size(), 1);
        QCOMPARE(c.translator()->pending().size(), 1);
    }

    void stopWithoutLinesSavesNothing()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.feed(AudioChannel::mic, -20, 1);
        QCOMPARE(rig.rawFiles().size(), 1);
        // No latch is set, so the stop finishes here; with no final line nothing is saved, yet the
        // raw file is still removed.
        auto stop = c.stop();
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 没有识别出句子，未存入历史"));
        QVERIFY(c.history()->records().isEmpty());
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    void startSetsTheTranslationPair()
    {
        Rig rig;
        SessionController &c = rig.make();
        // The source locale's region is dropped, so en-GB gives the pair en to zh-Hans.
        rig.settings.setSourceLocaleID(settingsText(u"en-GB"));
        rig.startListening(AudioSource::microphone);
        QCOMPARE(c.translationConfig(), TranslationConfiguration(QStringLiteral("en"), QStringLiteral("zh-Hans")));
        auto stop = c.stop();
        auto again = c.start();
        // Restarting with the same pair keeps the configuration and raises its version to 1
        // instead of replacing it.
        QCOMPARE(c.translationConfig()->version(), 1); // same pair: invalidated in place
        auto stop2 = c.stop();
        // An underscore separator is handled too: fr_FR gives fr.
        rig.settings.setSourceLocaleID(settingsText(u"fr_FR"));
        auto third = c.start();
        QCOMPARE(c.translationConfig(), TranslationConfiguration(QStringLiteral("fr"), QStringLiteral("zh-Hans")));
    }
};

QTEST_GUILESS_MAIN(TestSessionController)
#include "tst_SessionController.moc"
