/*
 * Builds the controller's process-wide stores and services in a fixed order, and implements its
 * published setters, scene presets, hot-key dispatch and the banner's notice queue. Taps and the
 * hot key reach the asynchronous start and stop through main-thread tasks holding a QPointer, so a
 * controller destroyed meanwhile is skipped. Most setters store and emit; setSource refuses
 * outside idle, setOverlayVisible drives the overlay and setStandby forwards to the captures.
 * setAlert and tell share the shown notice and the queue, so an alert displaces a notice without
 * losing it.
 */
#include "App/SessionController.h"

#include "App/LateTranslations.h"
#include "App/SaveRetry.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"

#include <algorithm>

// The clock reference is read from the moved services, so m_services must stay declared before
// m_clock.
SessionController::SessionController(SessionServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_clock(*m_services.clock)
{
    // The order matters: the stores load before anything can observe them, and the hot key comes
    // last so its action never finds a half-built controller.
    m_store = std::make_unique<TranscriptStore>();
    m_translator = std::make_unique<LiveTranslator>(m_clock);
    m_history = std::make_unique<HistoryStore>();
    m_glossary = std::make_unique<Glossary>(m_clock);
    m_vocab = std::make_unique<VocabStore>(m_clock);
    watchSaveFailures();
    watchStorage();
    // The history may have loaded during its own construction; otherwise the resume waits for its
    // loaded signal, so saved translations resume in both cases.
    if (m_history->isLoaded())
        resumeSavedTranslations();
    else
        connect(m_history.get(), &HistoryStore::loaded, this, &SessionController::resumeSavedTranslations);
    connect(m_history.get(), &HistoryStore::removing, this, &SessionController::conversationRemoved);
    // The sheet flags and the request counters have their initial values already.
    m_permissions = m_services.makePermissions();
    // The initial value of overlayVisible neither shows nor hides the strip.
    m_overlay = m_services.makeOverlay();
    m_vad = m_services.makeVoiceGate();
    // The action holds a QPointer, not this, so a press delivered after destruction does nothing.
    m_hotKey = m_services.registerHotKey(kHotKeyCode, kHotKeyModifiers, [self = QPointer<SessionController>(this)] {
        if (self)
            self->hotKeyPressed();
    });
    installAutomationHooks();
    recoverRawRecordingsAtLaunch();
    // Started as a task rather than awaited, so construction does not wait for the language-pack
    // check.
    MainThread::startTask([self = QPointer<SessionController>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->checkLanguagePackAtLaunch();
    });
}

// Destruction only releases: it stops nothing and logs nothing.
SessionController::~SessionController()
{
    // The feeding thread hands buffers to this controller's channels: it ends first.
    m_feeder.stop();
}

double SessionController::now() const
{
    return m_clock.now();
}

QList<AudioChannel> SessionController::channels(AudioSource source)
{
    switch (source) {
    case AudioSource::microphone: return {AudioChannel::mic};
    case AudioSource::system: return {AudioChannel::system};
    case AudioSource::both: return {AudioChannel::mic, AudioChannel::system};
    }
    // Reached only by a value outside the three sources; it gives no channels.
    return {};
}

void SessionController::apply(ScenePreset preset)
{
    // Presets change the source and the strip only while idle, as setSource would ignore the
    // source anyway.
    if (m_state != SessionState::idle)
        return;
    setSource(::source(preset));
    // Only the video preset shows the strip; every other preset hides it, since each assignment
    // shows or hides.
    setOverlayVisible(preset == ScenePreset::video);
    setStatusMessage(QStringLiteral("场景：") + title(preset));
    DiagnosticsLog::shared().log(QStringLiteral("应用场景预设 ") + rawValue(preset));
}

void SessionController::hotKeyPressed()
{
    switch (m_state) {
    case SessionState::listening: pause(); break;
    case SessionState::paused: resume(); break;
    case SessionState::idle: startTapped(); break;
    // A press while a start is preparing does nothing.
    case SessionState::preparing: break;
    }
}

void SessionController::startTapped()
{
    // The tap returns at once; the task checks the QPointer before calling start.
    MainThread::startTask([self = QPointer<SessionController>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->start();
    });
}

void SessionController::stopTapped()
{
    MainThread::startTask([self = QPointer<SessionController>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->stop();
    });
}

// Published properties: every assignment notifies, also one that keeps the value.

void SessionController::setShowHistory(bool value)
{
    m_showHistory = value;
    emit showHistoryChanged();
}

void SessionController::setShowGlossary(bool value)
{
    m_showGlossary = value;
    emit showGlossaryChanged();
}

void SessionController::setShowHelp(bool value)
{
    m_showHelp = value;
    emit showHelpChanged();
}

void SessionController::setShowPrivacy(bool value)
{
    m_showPrivacy = value;
    emit showPrivacyChanged();
}

void SessionController::setShowVocab(bool value)
{
    m_showVocab = value;
    emit showVocabChanged();
}

void SessionController::setReviewRequest(int value)
{
    m_reviewRequest = value;
    emit reviewRequestChanged();
}

void SessionController::setShowOnboarding(bool value)
{
    m_showOnboarding = value;
    emit showOnboardingChanged();
}

void SessionController::setOnboardingPage(int value)
{
    m_onboardingPage = value;
    emit onboardingPageChanged();
}

void SessionController::setOpenRequest(const OpenRequest &value)
{
    m_openRequest = value;
    emit openRequestChanged();
}

void SessionController::setState(SessionState value)
{
    m_state = value;
    emit stateChanged();
}

void SessionController::setSource(AudioSource value)
{
    // Ignored outside idle without emitting, unlike the other setters.
    if (m_state != SessionState::idle)
        return;
    m_source = value;
    emit sourceChanged();
}

void SessionController::setStatusMessage(const QString &value)
{
    m_statusMessage = value;
    emit statusMessageChanged();
}

void SessionController::setAlert(const std::optional<AppAlert> &value)
{
    std::optional<AppAlert> next = value;
    // The banner still shows the current notice and a different value arrives, so that notice
    // leaves the banner.
    if (m_shownNotice && m_alert == m_shownNotice->alert && next != m_alert) {
        Notice shown = std::move(*m_shownNotice);
        m_shownNotice.reset();
        if (next)
            m_notices.push_front(std::move(shown)); // replaced before it was closed: it comes back
        else if (shown.told)
            shown.told();
    }
    // A cleared banner takes the oldest waiting notice: with A shown and B queued,
    // setAlert(nullopt) runs A's told, then makes B the shown notice.
    if (!next && !m_notices.empty()) {
        m_shownNotice = std::move(m_notices.front());
        m_notices.pop_front();
        next = m_shownNotice->alert;
    }
    m_alert = next;
    emit alertChanged();
}

void SessionController::tell(const AppAlert &notice, std::function<void()> told)
{
    const auto same = [&notice](const Notice &other) { return other.alert == notice; };
    // A notice equal to the shown one or to any queued one is dropped along with its told
    // callback, so repeats do not stack.
    if ((m_shownNotice && same(*m_shownNotice)) || std::any_of(m_notices.begin(), m_notices.end(), same))
        return;
    // Any alert in the banner, a problem or a notice, makes the new notice wait at the back of the
    // queue.
    if (m_alert) {
        m_notices.push_back(Notice{notice, std::move(told)});
        return;
    }
    m_shownNotice = Notice{notice, std::move(told)};
    m_alert = notice;
    emit alertChanged();
}

void SessionController::setShowDiagnostics(bool value)
{
    m_showDiagnostics = value;
    emit showDiagnosticsChanged();
}

void SessionController::setOverlayVisible(bool value)
{
    m_overlayVisible = value;
    emit overlayVisibleChanged();
    // The overlay is handed this controller on every show.
    if (m_overlayVisible)
        m_overlay->show(this);
    else
        m_overlay->hide();
}

void SessionController::setLevelDB(float value)
{
    m_levelDB = value;
    emit levelDBChanged();
}

void SessionController::setElapsed(double value)
{
    m_elapsed = value;
    emit elapsedChanged();
}

void SessionController::setSilentHint(const std::optional<QString> &value)
{
    m_silentHint = value;
    emit silentHintChanged();
}

void SessionController::setLastTranslateLatency(const std::optional<double> &value)
{
    m_lastTranslateLatency = value;
    emit lastTranslateLatencyChanged();
}

void SessionController::setRecognitionActive(bool value)
{
    m_recognitionActive = value;
    emit recognitionActiveChanged();
}

void SessionController::setModelDownloadProgress(const std::optional<double> &value)
{
    m_modelDownloadProgress = value;
    emit modelDownloadProgressChanged();
}

void SessionController::setTranslationConfig(const std::optional<TranslationConfiguration> &value)
{
    m_translationConfig = value;
    emit translationConfigChanged();
}

void SessionController::setStandby(bool value)
{
    m_standby = value;
    // A channel without a capture is skipped; the stored flag and the signal change all the same.
    if (m_mic)
        m_mic->setStandby(value);
    if (m_systemAudio)
        m_systemAudio->setStandby(value);
    emit standbyChanged();
}
