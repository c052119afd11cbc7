// The sound server missing at the start, or going away while a conversation listens.

#include "App/MicrophoneCaptureSource.h"
#include "App/ProductionSessionServices.h"
#include "App/SessionFakes.h"
#include "App/SystemAudioCaptureSource.h"
#include "Audio/CaptureError.h"
#include "Support/PulseTestServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>

using namespace fakes;

namespace {

// The alert when the server cannot be reached as a conversation starts.
const QString kNoServer =
    QStringLiteral("连不上系统声音服务，听不到任何声音。请确认声音服务（PulseAudio 或 PipeWire）在运行，再重新开始。");
// The alert when the server goes away while a conversation listens; it stays until every lost
// channel is back.
const QString kLost =
    QStringLiteral("系统声音服务断开了，现在听不到声音。已有的句子都还在；声音服务恢复后会自动重新连接。");
// The status line while a lost channel waits to reconnect.
const QString kWaiting = QStringLiteral("声音服务已断开，正在等待重新连接…");

// A real capture that counts what it delivers (and the losses it reports), so a test can see
// buffers flow again.
class CountingCapture final : public CaptureSource {
public:
    // Both counters are shared atomics, so the wrapped capture's callbacks can count on their own
    // thread while the test polls them; when no losses counter is passed, a fresh one is made that
    // no test reads.
    CountingCapture(std::unique_ptr<CaptureSource> capture, std::shared_ptr<std::atomic<int>> count,
                    std::shared_ptr<std::atomic<int>> losses = std::make_shared<std::atomic<int>>(0))
        : m_capture(std::move(capture)), m_count(std::move(count)), m_losses(std::move(losses))
    {
    }
    void setOnBuffer(BufferHandler handler) override
    {
        // The lambda holds its own copy of the shared pointer, so the counter stays alive for as
        // long as the capture keeps the handler.
        m_capture->setOnBuffer([count = m_count, handler = std::move(handler)](const PcmBuffer &buffer) {
            ++*count;
            handler(buffer);
        });
    }
    void setOnInterrupted(InterruptionHandler handler) override
    {
        m_capture->setOnInterrupted([losses = m_losses, handler = std::move(handler)](const QString &reason) {
            ++*losses;
            handler(reason);
        });
    }
    // Start and stop go straight to the wrapped capture; only the callbacks are counted.
    QCoro::Task<> start(bool echoCancellation) override { return m_capture->start(echoCancellation); }
    QCoro::Task<> stop() override { return m_capture->stop(); }

private:
    std::unique_ptr<CaptureSource> m_capture;
    std::shared_ptr<std::atomic<int>> m_count;
    std::shared_ptr<std::atomic<int>> m_losses;
};

} // namespace

class TestSessionSoundServer : public QObject {
    Q_OBJECT

private slots:
    void startWithoutSoundServer_data()
    {
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<bool>("captureDisabled");
        QTest::newRow("microphone") << AudioSource::microphone << false;
        QTest::newRow("computer") << AudioSource::system << false;
        QTest::newRow("both") << AudioSource::both << false;
        // Automation feeds its own audio and needs no server.
        QTest::newRow("capture disabled") << AudioSource::microphone << true;
    }

    void startWithoutSoundServer()
    {
        QFETCH(AudioSource, source);
        QFETCH(bool, captureDisabled);
        Rig rig;
        SessionController &c = rig.make();
        // Set after the controller is made and before the start, so the start's first check of the
        // server finds it down.
        rig.soundServerUp = false;
        c.setCaptureDisabled(captureDisabled);
        const QStringList before = logLines();
        rig.startListening(source);
        // With capture disabled the server is never asked and the conversation listens at once.
        if (captureDisabled) {
            QCOMPARE(c.state(), SessionState::listening);
            QCOMPARE(rig.soundServerQueries, 0);
            return;
        }
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.alert(), (AppAlert{kNoServer, std::nullopt}));
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
        // Neither a permission question nor anything of a conversation.
        QCOMPARE(rig.permissions->microphoneAsks, 0);
        // The server is checked before the permission question and before any capture, transcriber
        // or recorder is made, so a failed start leaves none of them behind.
        QVERIFY(rig.captures.empty() && rig.transcribers.empty() && rig.recorders.empty());
        const QStringList logged = logSince(before);
        // QVERIFY2 prints every logged line when the refusal reason is missing from them.
        QVERIFY2(logged.contains(QStringLiteral("⚠️ 声音服务无法连接: Connection refused")),
                 qPrintable(logged.join('\n')));
        QVERIFY(logged.contains(QStringLiteral("❌ ") + kNoServer));

        // Once the server is back the same controller starts normally.
        rig.soundServerUp = true;
        // The failed start left the controller free to start again, with no alert left over.
        rig.startListening(source);
        QCOMPARE(c.state(), SessionState::listening);
        QVERIFY(!c.alert());
    }

    // The server goes away after the first check: a refused microphone or a failed capture is
    // then the server's doing, never a missing permission.
    void serverLostDuringTheStart_data()
    {
        QTest::addColumn<AudioSource>("source");
        QTest::addColumn<bool>("atMicrophoneCheck");
        QTest::newRow("microphone check") << AudioSource::microphone << true;
        QTest::newRow("microphone capture") << AudioSource::microphone << false;
        QTest::newRow("computer capture") << AudioSource::system << false;
        QTest::newRow("both captures") << AudioSource::both << false;
    }

    void serverLostDuringTheStart()
    {
        QFETCH(AudioSource, source);
        QFETCH(bool, atMicrophoneCheck);
        Rig rig;
        SessionController &c = rig.make();
        // The server vanishes either while the microphone permission is asked (the answer is a
        // refusal) or while a capture starts (access refused); in both cases the controller checks
        // the server again and names the server, not the permission.
        if (atMicrophoneCheck) {
            rig.permissions->microphone = false;
            rig.permissions->whileAskingMicrophone = [&rig] { rig.soundServerUp = false; };
        } else {
            rig.prepareCapture = [&rig](Capture &capture, bool) {
                rig.soundServerUp = false;
                capture.startError = std::make_exception_ptr(
                    CaptureError(CaptureError::Kind::accessRefused, QStringLiteral("access declined")));
            };
        }
        rig.startListening(source);
        QCOMPARE(c.state(), SessionState::idle);
        QCOMPARE(c.alert(), (AppAlert{kNoServer, std::nullopt}));
        QCOMPARE(c.statusMessage(), QStringLiteral("未能开始"));
        QVERIFY(!c.hasRecorder() && !c.hasMicrophoneCapture() && !c.hasSystemCapture());
        // Nothing of the failed conversation stays behind, not even a raw recording.
        QCOMPARE(rig.rawFiles(), QStringList());
    }

    void lostChannelReconnectsWithBackOff()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        QCOMPARE(rig.captures.size(), size_t(2));
        rig.transcribers.at(0)->onFinal(QStringLiteral("Before the server went away"), 0.0, 1.0);
        QCOMPARE(c.store()->segments().size(), 1);

        const QStringList before = logLines();
        // The start itself asked the server, so later queries are counted from this baseline.
        const int queriedAtStart = rig.soundServerQueries;
        rig.soundServerUp = false;
        // The first capture is the microphone channel: its loss leaves hasMicrophoneCapture false
        // and is logged for that channel, while the system capture goes on.
        rig.captures.at(0)->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
        QCOMPARE(c.statusMessage(), kWaiting);
        QCOMPARE(c.store()->segments().size(), 1);
        QVERIFY(rig.captures.at(0)->stopped);
        QVERIFY(!c.hasMicrophoneCapture());
        QVERIFY(c.hasSystemCapture()); // the other channel goes on
        QVERIFY(logSince(before).contains(QStringLiteral("⚠️ 声音服务断开, 「我」声道等待重连: Connection terminated")));
        // A second report of the same loss starts no second wait.
        rig.captures.at(0)->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();

        // The server is asked after 0.5 s, then after waits that double up to 8 s.
        const QList<QPair<double, int>> steps = {{0.4, 0}, {0.1, 1}, {1.0, 2}, {2.0, 3},
                                                 {4.0, 4}, {8.0, 5}, {7.9, 5}, {0.1, 6}};
        for (const auto &[advance, queries] : steps) {
            rig.clock.advance(advance);
            Rig::pump();
            QCOMPARE(rig.soundServerQueries - queriedAtStart, queries);
        }
        // While the server stays down, the queries make no new capture.
        QCOMPARE(rig.captures.size(), size_t(2));

        // The server answers but the device does not open yet: the wait goes on.
        rig.soundServerUp = true;
        // Now the server answers but the capture fails with no device: a third capture is made,
        // the channel stays lost and the alert stands.
        rig.prepareCapture = [](Capture &capture, bool) {
            capture.startError =
                std::make_exception_ptr(CaptureError(CaptureError::Kind::noDevice, QStringLiteral("找不到麦克风")));
        };
        rig.clock.advance(8.0);
        Rig::pump();
        QCOMPARE(rig.captures.size(), size_t(3));
        QVERIFY(!c.hasMicrophoneCapture());
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));

        rig.prepareCapture = nullptr;
        // The wait is still 8 s; the fourth capture opens with echo cancellation as the first did,
        // the alert clears and the status is back to both channels.
        rig.clock.advance(8.0);
        Rig::pump();
        QCOMPARE(rig.captures.size(), size_t(4));
        Capture *fresh = rig.captures.at(3);
        QVERIFY(fresh->started);
        QCOMPARE(fresh->echoCancellation, std::optional<bool>(true));
        QVERIFY(c.hasMicrophoneCapture());
        QVERIFY(!c.alert());
        QCOMPARE(c.statusMessage(), QStringLiteral("同时听：你 + 电脑"));
        QVERIFY(logSince(before).contains(QStringLiteral("声音服务已恢复, 「我」声道重新连接")));
        QCOMPARE(c.store()->segments().size(), 1);

        // The new capture feeds the same channel (two voiced buffers wake it from standby) and
        // reports its own loss.
        fresh->onBuffer(buffer(-20, 7));
        fresh->onBuffer(buffer(-20, 8));
        Rig::pump();
        QVERIFY(rig.transcribers.at(0)->fed.contains(8.0f));
        const int queries = rig.soundServerQueries;
        // Thirty seconds with no query shows the wait ended when the channel came back.
        rig.clock.advance(30.0);
        Rig::pump();
        QCOMPARE(rig.soundServerQueries, queries); // no wait left running
        // The fresh capture's own loss is taken up like the first one.
        fresh->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
    }

    void bothChannelsLostClearTheAlertOnlyWhenBothAreBack()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        rig.captures.at(0)->onInterrupted(QStringLiteral("Connection terminated"));
        rig.captures.at(1)->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();
        QVERIFY(!c.hasMicrophoneCapture() && !c.hasSystemCapture());
        // The flag tells the two captures apart: the microphone opens, the computer-audio capture
        // fails because there is no output monitor.
        rig.prepareCapture = [](Capture &capture, bool microphone) {
            if (!microphone)
                capture.startError = std::make_exception_ptr(
                    CaptureError(CaptureError::Kind::noOutputMonitor, QStringLiteral("找不到电脑声音的输出")));
        };
        // Both channels are tried again after the first 0.5 s wait; with one of them still lost,
        // the alert and the waiting status stay.
        rig.clock.advance(0.5);
        Rig::pump();
        QVERIFY(c.hasMicrophoneCapture() && !c.hasSystemCapture());
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
        QCOMPARE(c.statusMessage(), kWaiting);

        // An alert raised meanwhile is not the sound server's to clear.
        const AppAlert other{QStringLiteral("录音写入失败（磁盘可能已满），「电脑」声道之后只记文字，不再保存声音。"),
                             std::nullopt};
        // An unrelated alert set during the wait; when the last channel comes back, the controller
        // clears only its own sound-server alert and leaves this one.
        c.setAlert(other);
        rig.prepareCapture = nullptr;
        // The system channel's next wait has doubled to 1 s.
        rig.clock.advance(1.0);
        Rig::pump();
        QVERIFY(c.hasMicrophoneCapture() && c.hasSystemCapture());
        QCOMPARE(c.alert(), std::optional<AppAlert>(other));
        QCOMPARE(c.statusMessage(), QStringLiteral("同时听：你 + 电脑"));
    }

    void stopEndsTheWait()
    {
        Rig rig;
        // The silence that ends the sentence at the loss is recorded too; no archive is wanted here.
        rig.settings.setKeepRecordings(false);
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.soundServerUp = false;
        rig.transcribers.at(0)->onFinal(QStringLiteral("Kept"), 0.0, 1.0);
        Capture *lost = rig.captures.at(0);
        lost->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();
        auto stop = c.stop();
        // Stopping during the wait does not wait for the lost capture: the stop task has already
        // finished when it returns.
        QVERIFY(stop.isReady());
        QCOMPARE(c.state(), SessionState::idle);
        // The sentence heard before the loss is still saved.
        QCOMPARE(c.statusMessage(), QStringLiteral("已结束 · 1 句存入历史"));

        // The next conversation is not touched by the old wait nor by the old capture.
        rig.soundServerUp = true;
        rig.startListening(AudioSource::microphone);
        QCOMPARE(rig.captures.size(), size_t(2));
        const int queries = rig.soundServerQueries;
        // Twenty seconds bring no query and no new capture: the stop cancelled the old wait.
        rig.clock.advance(20.0);
        Rig::pump();
        QCOMPARE(rig.soundServerQueries, queries);
        QCOMPARE(rig.captures.size(), size_t(2));
        // A late loss reported by the old conversation's capture touches neither the new alert nor
        // the new capture.
        lost->onInterrupted(QStringLiteral("late"));
        Rig::pump();
        QVERIFY(!c.alert());
        QVERIFY(c.hasMicrophoneCapture());
    }

    // The server killed and started again on the same socket: the conversation notices at once,
    // without any back-off wait running out (the test clock never moves).
    void killedServerIsNoticedWhenItComesBack()
    {
        // A private real sound server; the test is skipped when it cannot run.
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        Rig rig;
        auto micBuffers = std::make_shared<std::atomic<int>>(0);
        SessionServices services = rig.services();
        services.makeMicrophone = [micBuffers] {
            return std::make_unique<CountingCapture>(std::make_unique<MicrophoneCaptureSource>(), micBuffers);
        };
        // The real query and the socket watcher take the place of the rig's fakes, so the server's
        // return can be seen on the socket without waiting out the back-off.
        services.querySoundServer = &PulseServerInfo::queryAsync;
        services.watchSoundServer = &watchPulseSocket;
        rig.controller = std::make_unique<SessionController>(services);
        SessionController &c = *rig.controller;
        c.setSource(AudioSource::microphone);
        auto start = c.start();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::listening, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > 0, 10000);

        server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!c.hasMicrophoneCapture(), 10000);
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
        // The first wait (0.5 s) runs out, finds nothing, and the back-off grows.
        rig.clock.advance(SessionController::reconnectFirstDelay);
        // The real query made by that expired wait needs real time to fail against the killed
        // server.
        QTest::qWait(300);
        QVERIFY(!c.hasMicrophoneCapture());

        QElapsedTimer back;
        QVERIFY2(server.restart(), qPrintable(server.failure()));
        back.start();
        const int before = *micBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(c.hasMicrophoneCapture(), 10000);
        // The delay is only logged; no bound is checked on it.
        qInfo() << "reconnected" << back.elapsed() << "ms after the server was back";
        QVERIFY(!c.alert());
        // A growing buffer count shows sound flowing again through the new capture.
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > before, 10000);
        auto stop = c.stop();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::idle, 15000);
    }

    // The server killed while the conversation still prepares (its recogniser loading), after the
    // microphone opened, and back before it listens: the loss is taken up once it listens, the
    // capture reconnects, and the window speaks of the sound server, never of the input device.
    void serverLostWhileTheStartPrepares()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        Rig rig;
        Latch loading;
        // Each transcriber's start waits on the latch, which holds the controller in the preparing
        // state.
        rig.prepareTranscriber = [&loading](Transcriber &transcriber, int) { transcriber.startLatch = &loading; };
        auto micBuffers = std::make_shared<std::atomic<int>>(0);
        auto losses = std::make_shared<std::atomic<int>>(0);
        SessionServices services = rig.services();
        services.makeMicrophone = [micBuffers, losses] {
            return std::make_unique<CountingCapture>(std::make_unique<MicrophoneCaptureSource>(), micBuffers, losses);
        };
        services.querySoundServer = &PulseServerInfo::queryAsync;
        services.watchSoundServer = &watchPulseSocket;
        rig.controller = std::make_unique<SessionController>(services);
        SessionController &c = *rig.controller;
        c.setSource(AudioSource::microphone);
        const QStringList before = logLines();
        auto start = c.start();
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > 0, 10000);
        QCOMPARE(c.state(), SessionState::preparing);

        server.kill();
        // The wrapper's loss counter shows that the capture reported the kill.
        QTRY_VERIFY_WITH_TIMEOUT(*losses > 0, 10000);
        // The report reaches the controller while it still prepares.
        QTest::qWait(300);
        QVERIFY2(server.restart(), qPrintable(server.failure()));
        QCOMPARE(c.state(), SessionState::preparing);
        loading.open();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::listening, 10000);

        // The waits of the reconnection run out; the server answers by then.
        const int heard = *micBuffers;
        // The comma operator moves the test clock by the first delay on every poll, so the waits
        // run out one after another, however long the back-off grows, until the channel is back
        // and the alert is gone.
        QTRY_VERIFY_WITH_TIMEOUT(
            (rig.clock.advance(SessionController::reconnectFirstDelay), c.hasMicrophoneCapture() && !c.alert()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > heard + 5, 10000);
        QVERIFY(logSince(before).contains(QStringLiteral("声音服务已恢复, 「我」声道重新连接")));
        QVERIFY(!c.alert());
        // With only the microphone listening, the status names that single source.
        QCOMPARE(c.statusMessage(), QStringLiteral("正在听你说"));
        auto stop = c.stop();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::idle, 15000);
    }

    // While the server stays away the sound-server message stands, and the silence is not
    // blamed on the input device.
    void lossDuringTheStartIsTheSoundServersMessage()
    {
        // The same start with fakes, but the server stays down after the loss.
        Rig rig;
        Latch loading;
        rig.prepareTranscriber = [&loading](Transcriber &transcriber, int) { transcriber.startLatch = &loading; };
        SessionController &c = rig.make();
        c.setSource(AudioSource::microphone);
        auto start = c.start();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::preparing);
        QCOMPARE(rig.captures.size(), size_t(1));
        rig.soundServerUp = false;
        // The loss is reported while the conversation prepares; the controller takes it up once it
        // listens.
        rig.captures.at(0)->onInterrupted(QStringLiteral("Connection terminated"));
        Rig::pump();
        loading.open();
        Rig::pump();
        QCOMPARE(c.state(), SessionState::listening);
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
        QCOMPARE(c.statusMessage(), kWaiting);
        QVERIFY(rig.captures.at(0)->stopped);
        // Ten seconds without sound bring no silence hint, and the sound-server alert stays.
        rig.clock.advance(10.0);
        Rig::pump();
        QVERIFY(!c.silentHint());
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));

        rig.soundServerUp = true;
        // Advancing by the longest wait makes whatever wait is pending run out, so the
        // reconnection is tried.
        rig.clock.advance(SessionController::reconnectMaxDelay);
        Rig::pump();
        QVERIFY(c.hasMicrophoneCapture());
        // The reconnection made a second capture, and the status is back to the microphone alone.
        QCOMPARE(rig.captures.size(), size_t(2));
        QVERIFY(!c.alert());
        QCOMPARE(c.statusMessage(), QStringLiteral("正在听你说"));
    }

    // The real captures over a private server that the test stops and starts again.
    void realServerStoppedAndStartedAgain()
    {
        // No socket watcher is set here, so the controller only learns of the server's return
        // through the back-off waits.
        PulseTestServer first;
        if (!first.isRunning())
            QSKIP(qPrintable(first.failure()));
        Rig rig;
        auto micBuffers = std::make_shared<std::atomic<int>>(0);
        auto systemBuffers = std::make_shared<std::atomic<int>>(0);
        SessionServices services = rig.services();
        services.makeMicrophone = [micBuffers] {
            return std::make_unique<CountingCapture>(std::make_unique<MicrophoneCaptureSource>(), micBuffers);
        };
        services.makeSystemAudio = [&rig, systemBuffers] {
            // The system-audio capture is built with the rig's test clock.
            return std::make_unique<CountingCapture>(std::make_unique<SystemAudioCaptureSource>(rig.clock),
                                                     systemBuffers);
        };
        services.querySoundServer = &PulseServerInfo::queryAsync;
        rig.controller = std::make_unique<SessionController>(services);
        SessionController &c = *rig.controller;
        c.setAnalysisEngines(rig.analysis.engines());

        c.setSource(AudioSource::both);
        auto start = c.start();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::listening, 15000);
        // Both real captures must deliver buffers before the server is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > 0 && *systemBuffers > 0, 10000);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Before the server went away"), 0.0, 1.0);

        first.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!c.hasMicrophoneCapture() && !c.hasSystemCapture(), 10000);
        QCOMPARE(c.alert(), (AppAlert{kLost, std::nullopt}));
        QCOMPARE(c.state(), SessionState::listening);
        // Waits while nothing answers.
        for (int i = 0; i < 3; ++i) {
            rig.clock.advance(1.0);
            QTest::qWait(100);
        }
        QVERIFY(!c.hasMicrophoneCapture() && !c.hasSystemCapture());

        PulseTestServer second;
        QVERIFY2(second.isRunning(), qPrintable(second.failure()));
        const int micBefore = *micBuffers;
        const int systemBefore = *systemBuffers;
        // Each poll moves the clock by one second so the waits keep running out until both
        // channels reconnect.
        QTRY_VERIFY_WITH_TIMEOUT((rig.clock.advance(1.0), c.hasMicrophoneCapture() && c.hasSystemCapture()), 30000);
        QVERIFY(!c.alert());
        QCOMPARE(c.statusMessage(), QStringLiteral("同时听：你 + 电脑"));
        QTRY_VERIFY_WITH_TIMEOUT(*micBuffers > micBefore && *systemBuffers > systemBefore, 10000);
        // The line from before the server went away is still the only one.
        QCOMPARE(c.store()->segments().size(), 1);

        auto stop = c.stop();
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), SessionState::idle, 15000);
    }
};

QTEST_GUILESS_MAIN(TestSessionSoundServer)
#include "tst_SessionSoundServer.moc"
