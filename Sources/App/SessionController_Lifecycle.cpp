/*
 * Drives a conversation from idle through preparing and listening, optionally paused, and back to
 * idle. start takes a new generation number and, after each await, calls isCurrent to drop itself
 * once a stop or a newer start has taken over; stop zeroes m_activeStart for that purpose.
 * Permission, sound-server and model steps run in order, each ending through fail. A channel start
 * error goes to failStart, which finishes the recorder and runs teardown. teardown moves capture
 * sources and transcribers out of the controller before its first await, stops them, drains the
 * translator and folds the listened time into the elapsed total.
 */
#include "App/SessionController.h"

#include "App/EngineErrorInfo.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/FreedMemory.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/Settings.h"

#include <QCoroFuture>

#include <QScopeGuard>

namespace {

// Bound passed to the translator's drain near the end of teardown.
constexpr double kDrainTimeout = 8.0;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

} // namespace

bool SessionController::isCurrent(quint64 generation) const
{
    // A start tagged with this generation stays valid only while no stop has zeroed m_activeStart,
    // no newer start has replaced it, and the state is still preparing.
    return generation == m_activeStart && m_state == SessionState::preparing;
}

QString SessionController::sourceLocaleID() const
{
    return m_services.settings->sourceLocaleID();
}

QString SessionController::listeningStatus() const
{
    switch (m_source) {
    case AudioSource::microphone: return QStringLiteral("正在听你说");
    case AudioSource::system: return QStringLiteral("正在听电脑的声音");
    case AudioSource::both: return QStringLiteral("同时听：你 + 电脑");
    }
    // Reached only for a source value outside the three cases, which gives an empty status.
    return {};
}

void SessionController::applyTranslationConfig()
{
    const LanguagePair pair = languagePair();
    const TranslationConfiguration wanted(pair.source, pair.target);
    // Only source and target are compared to decide whether the existing configuration can be
    // reused.
    if (m_translationConfig && m_translationConfig->source() == wanted.source()
        && m_translationConfig->target() == wanted.target()) {
        // Same pair: invalidate in place so the translation task starts over.
        auto config = *m_translationConfig;
        config.invalidate();
        setTranslationConfig(config);
    } else {
        setTranslationConfig(wanted);
    }
}

void SessionController::restartListeningClocks()
{
    // One timestamp feeds every clock, so the listening start, the last buffer and each channel's
    // last voice agree exactly.
    const double t = now();
    m_listeningSince = t;
    m_lastBufferDate = t;
    for (AudioChannel channel : channels(m_source))
        m_lastVoiceAt[channel] = t;
}

void SessionController::foldListenedTime()
{
    // Does nothing when no listening span is open, so pause followed by teardown adds the span
    // only once. Resetting the start afterwards keeps a repeated call from counting it again.
    if (!m_listeningSince)
        return;
    m_accumulatedTime += now() - *m_listeningSince;
    m_listeningSince.reset();
}

QCoro::Task<bool> SessionController::requestSpeechAuth()
{
    co_return co_await m_permissions->requestSpeechAuthorization();
}

QCoro::Task<bool> SessionController::requestMicAuth()
{
    co_return co_await m_permissions->requestMicrophoneAccess();
}

QCoro::Task<> SessionController::start()
{
    if (m_state != SessionState::idle)
        co_return;
    // Each start takes a new generation number, which every later await checks through isCurrent.
    const quint64 generation = ++m_generation;
    m_activeStart = generation;
    QPointer<SessionController> guard(this);
    ++m_startsInFlight;
    // Runs on every exit, early co_return included, but decrements only while the controller still
    // exists.
    const auto ended = qScopeGuard([guard] {
        if (guard)
            --guard->m_startsInFlight;
    });

    setAlert(std::nullopt);
    m_lostChannels.clear();
    m_lostWhileStarting.clear();
    // The previous conversation's lines are cleared, and this conversation gets a fresh record ID
    // before anything can be recorded.
    m_store->clear();
    m_liveRecordID = QUuid::createUuid();
    m_lastAutosave = -std::numeric_limits<double>::infinity();
    m_accumulatedTime = 0.0;
    setElapsed(0.0);
    setState(SessionState::preparing);
    log(QStringLiteral("开始会话 音源=") + rawValue(m_source));

    applyTranslationConfig();
    setLastTranslateLatency(std::nullopt);

    if (!m_captureDisabled) {
        const bool granted = co_await requestSpeechAuth();
        // The controller may be destroyed, or the start superseded, during the wait; either case
        // ends this start without an alert.
        if (!guard || !isCurrent(generation))
            co_return;
        if (!granted) {
            fail(QStringLiteral("需要「语音识别」权限才能转文字。"), SettingsPane::speechRecognition);
            co_return;
        }
    }
    // Without a sound server nothing can be heard, whatever the permissions say.
    if (!m_captureDisabled) {
        QFuture<PulseServerInfo> query = m_services.querySoundServer();
        // A failed query ends the start with noSoundServerMessage and no settings pane.
        const PulseServerInfo server = co_await query;
        if (!guard || !isCurrent(generation))
            co_return;
        if (!server.ok()) {
            log(QStringLiteral("⚠️ 声音服务无法连接: ") + server.error);
            fail(noSoundServerMessage, std::nullopt);
            co_return;
        }
    }
    // "both" runs the microphone through echo cancellation and asks nothing more here.
    if (m_source == AudioSource::microphone && !m_captureDisabled) {
        const bool granted = co_await requestMicAuth();
        if (!guard || !isCurrent(generation))
            co_return;
        if (!granted) {
            // A server gone since the first check looks like a refused microphone.
            QCoro::Task<bool> lost = soundServerLostDuringStart(generation);
            // If soundServerLostDuringStart reports a lost server, the microphone message is not
            // shown.
            if (co_await lost || !guard || !isCurrent(generation))
                co_return;
            fail(QStringLiteral("需要「麦克风」权限才能听到你说话。"), SettingsPane::microphone);
            co_return;
        }
    }

    setStatusMessage(QStringLiteral("正在准备本地识别模型…"));
    co_await m_vad->prepare();
    if (!guard || !isCurrent(generation))
        co_return;
    co_await m_vad->reset();
    if (!guard || !isCurrent(generation))
        co_return;

    std::shared_ptr<SessionRecorder> recorder = m_services.makeRecorder(*m_liveRecordID);
    m_audioRecorder = recorder;
    // A write failure sets an alert naming the channel through MainThread::post; it is skipped if
    // the controller is gone by then.
    recorder->setFailureHandler([self = QPointer<SessionController>(this)](AudioChannel channel) {
        MainThread::post([self, channel] {
            if (self)
                self->setAlert(
                    AppAlert{QStringLiteral("录音写入失败（磁盘可能已满），「%1」声道之后只记文字，不再保存声音。")
                                 .arg(rawValue(channel)),
                             std::nullopt});
        });
    });

    QCoro::Task<ChannelsStart> starting = startChannels(generation, recorder);
    const ChannelsStart started = co_await starting;
    // A start that startChannels reports as no longer current ends here without an alert.
    if (!guard || !started.current || !isCurrent(generation))
        co_return;
    if (started.error) {
        co_await failStart(generation, started.error, recorder);
        co_return;
    }
    wireTranslator();
    setModelDownloadProgress(std::nullopt);

    setState(SessionState::listening);
    restartListeningClocks();
    // Audio buffered during preparation is fed only after the state and clocks are set. The noise
    // floor, VAD timestamps and gate windows then start empty for this conversation.
    feedEarlyAudio();
    m_noiseFloor.clear();
    m_lastVADAt.clear();
    m_gateWindows.clear();
    setStandby(false);
    setStatusMessage(listeningStatus());
    startTicker();
    log(QStringLiteral("开始聆听"));
    takeUpLossesOfTheStart(generation);
}

QCoro::Task<> SessionController::failStart(quint64 generation, std::exception_ptr error,
                                           std::shared_ptr<SessionRecorder> recorder)
{
    QPointer<SessionController> guard(this);
    const EngineErrorInfo info = EngineErrorInfo::from(error);
    log(QStringLiteral("❌ 启动失败: ") + info.text);
    QCoro::Task<bool> lost = soundServerLostDuringStart(generation);
    const bool serverLost = co_await lost;
    // Stopped meanwhile: the stop has ended everything of this start.
    if (!guard || (!serverLost && !isCurrent(generation)))
        co_return;
    const QString description = info.description;
    // A refused screen capture is recognised by "declined" or "TCC" in the description, or by the
    // accessRefused flag.
    const bool screenRefused = description.contains(QStringLiteral("declined"))
                               || description.contains(QStringLiteral("TCC")) || info.accessRefused;
    if (serverLost) {
        // Already reported.
    } else if (m_source == AudioSource::system && screenRefused) {
        // If the preflight passes despite a refusal, the message about a stale grant is shown;
        // otherwise the plain permission request is.
        if (m_permissions->screenCapturePreflight())
            fail(QStringLiteral(
                     "系统显示已授权，但这个 App 拿不到「屏幕录制与系统录音」权限——通常是重装或更新后系统里留了旧记录。"
                     "打开设置，在列表里选中「闻澜」，点「−」移除，再重新打开 App 授权一次。"),
                 SettingsPane::computerAudio);
        else
            fail(QStringLiteral("需要「屏幕录制与系统录音」权限才能听到电脑里的声音。授权后请退出 App 重开一次。"),
                 SettingsPane::computerAudio);
    } else {
        fail(QStringLiteral("启动失败：") + description, std::nullopt);
    }

    // A failed start keeps no audio: its recorder is finished and the raw files removed.
    if (m_audioRecorder == recorder)
        m_audioRecorder.reset();
    // The recorder passed in is always finished and its files cleaned up, even if m_audioRecorder
    // already points to a newer one.
    m_services.cleanupRecordings(recorder->finish());

    co_await teardown(generation);
    // The status is set only if no newer start has taken a generation meanwhile.
    if (guard && generation == m_generation)
        setStatusMessage(QStringLiteral("未能开始"));
}

void SessionController::fail(const QString &message, std::optional<SettingsPane> settings)
{
    setAlert(AppAlert{message, settings});
    setStatusMessage(QStringLiteral("未能开始"));
    // Every failure returns the state to idle, which lets start run again.
    setState(SessionState::idle);
    log(QStringLiteral("❌ ") + message);
}

void SessionController::pause()
{
    if (m_state != SessionState::listening)
        return;
    setState(SessionState::paused);
    foldListenedTime();
    setStatusMessage(QStringLiteral("已暂停"));
    setSilentHint(std::nullopt);
    log(QStringLiteral("暂停"));
}

void SessionController::resume()
{
    if (m_state != SessionState::paused)
        return;
    setState(SessionState::listening);
    restartListeningClocks();
    setStandby(false);
    setStatusMessage(listeningStatus());
    log(QStringLiteral("继续"));
}

QCoro::Task<> SessionController::stop()
{
    // m_stopping keeps a second stop out while the first is still awaiting teardown.
    if (m_state == SessionState::idle || m_stopping)
        co_return;
    QPointer<SessionController> guard(this);
    m_stopping = true;
    // A start still preparing must not go on once this stop has begun.
    m_activeStart = 0;
    log(QStringLiteral("结束会话"));
    const QString sourceLabel = title(m_source);

    RecordingFiles recordings;
    // The recorder is finished before teardown so its files are known; they are deleted below if
    // nothing is archived.
    if (m_audioRecorder)
        recordings = m_audioRecorder->finish();
    m_audioRecorder.reset();

    co_await teardown(m_generation);
    if (!guard)
        co_return;
    m_stopping = false;

    setState(SessionState::idle);
    const qsizetype lines = m_store->segments().size();
    // Read before archiving, because the status chosen below depends on it.
    const bool deleted = liveRecordDeleted();
    const std::optional<SessionRecord> record = archiveIfWorthKeeping(sourceLabel);
    // A conversation that is not on disk is never reported as saved.
    if (deleted)
        setStatusMessage(QStringLiteral("已结束 · 这段会话已删除，未存入历史"));
    else if (lines == 0)
        setStatusMessage(QStringLiteral("已结束 · 没有识别出句子，未存入历史"));
    else
        setLinesSavedStatus(!m_history->hasUnsaved(), lines);
    // Raw recordings an earlier conversation could not archive get another try.
    retryKeptRecordings();
    // With no archived record the raw recordings are removed. Otherwise late translations are
    // expected and the audio goes to analysis.
    if (!record) {
        m_services.cleanupRecordings(recordings);
        co_return;
    }
    expectLateTranslations(*record);
    analyzeAfterSession(*record, recordings);
}

QCoro::Task<> SessionController::teardown(quint64 generation)
{
    QPointer<SessionController> guard(this);
    // Everything of the conversation is taken over before the first wait, so a conversation that
    // starts meanwhile keeps its own objects.
    cancelTicker();
    // Only the newest conversation ends its feeds and, further down, clears the handlers and
    // re-enables capture. An older generation torn down late leaves them to the newer one.
    if (generation == m_generation)
        endFeeds();
    std::unique_ptr<CaptureSource> mic = std::move(m_mic);
    std::unique_ptr<CaptureSource> systemAudio = std::move(m_systemAudio);
    std::map<AudioChannel, std::unique_ptr<ChannelTranscriber>> transcribers = std::move(m_transcribers);
    // A moved-from map is guaranteed only to be valid, not empty, so it is cleared explicitly.
    m_transcribers.clear();
    m_earlyAudio.clear();

    // The microphone is stopped first, then system audio, then the transcribers, and each is
    // released after its stop.
    if (mic)
        co_await mic->stop();
    mic.reset();
    if (systemAudio)
        co_await systemAudio->stop();
    systemAudio.reset();
    if (guard && generation == m_generation) {
        m_channelHandlers.clear();
        m_captureDisabled = false;
    }
    for (auto &[channel, transcriber] : transcribers)
        co_await transcriber->stop();
    transcribers.clear();
    // The decoders are gone; glibc would keep their pages.
    FreedMemory::releaseInBackground();
    // If a newer conversation started during the stops, it owns the translator and the status, so
    // teardown returns here.
    if (!guard || generation != m_generation)
        co_return;

    setStatusMessage(QStringLiteral("正在补全最后几句翻译…"));
    co_await m_translator->drain(kDrainTimeout);
    if (!guard || generation != m_generation)
        co_return;
    m_translator->detach();

    foldListenedTime();
    setElapsed(m_accumulatedTime);
    setLevelDB(-90.0f);
    setSilentHint(std::nullopt);
    setRecognitionActive(false);
    setModelDownloadProgress(std::nullopt);
    // Only a start that failed or was stopped while preparing is moved to idle here; stop sets
    // idle itself.
    if (m_state == SessionState::preparing)
        setState(SessionState::idle);
}
