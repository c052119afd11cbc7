#pragma once

#include "App/AppAlert.h"
#include "App/AutomationBurst.h"
#include "App/AutomationPace.h"
#include "App/AutomationRate.h"
#include "App/AutomationSlot.h"
#include "App/EarlyAudio.h"
#include "App/FileFeeder.h"
#include "App/GateWindow.h"
#include "App/SessionOpenRequest.h"
#include "App/SessionServices.h"
#include "App/SessionState.h"
#include "App/StartLosses.h"
#include "Model/AudioChannel.h"
#include "Model/AudioSource.h"
#include "Model/Glossary.h"
#include "Model/HistoryStore.h"
#include "Model/ScenePreset.h"
#include "Model/SessionRecord.h"
#include "Model/TranscriptStore.h"
#include "Model/VocabStore.h"
#include "Platform/Desktop/DistributedNotification.h"
#include "Platform/Translation/TranslationConfiguration.h"
#include "Translate/LiveTranslator.h"

#include "App/SaveDialog.h"
#include "Speech/LanguageReconciler.h"
#include "Speech/SpeakerDiarizer.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

class Clock;
class DesktopLinks;
class LateTranslations;
class SaveRetry;
class Settings;

// The one controller of the application: the session state machine, every piece of state the
// views observe, the process-wide stores and engines, and the capture, recognition and recording
// objects of the running conversation. Main thread only, except the level measurement at the
// head of each capture handler. Every published property notifies on every assignment.
class SessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showHistory READ showHistory WRITE setShowHistory NOTIFY showHistoryChanged)
    Q_PROPERTY(bool showGlossary READ showGlossary WRITE setShowGlossary NOTIFY showGlossaryChanged)
    Q_PROPERTY(bool showHelp READ showHelp WRITE setShowHelp NOTIFY showHelpChanged)
    Q_PROPERTY(bool showPrivacy READ showPrivacy WRITE setShowPrivacy NOTIFY showPrivacyChanged)
    Q_PROPERTY(bool showVocab READ showVocab WRITE setShowVocab NOTIFY showVocabChanged)
    Q_PROPERTY(int reviewRequest READ reviewRequest WRITE setReviewRequest NOTIFY reviewRequestChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)
    Q_PROPERTY(int onboardingPage READ onboardingPage WRITE setOnboardingPage NOTIFY onboardingPageChanged)
    Q_PROPERTY(SessionOpenRequest openRequest READ openRequest WRITE setOpenRequest NOTIFY openRequestChanged)
    Q_PROPERTY(SessionState state READ state NOTIFY stateChanged)
    Q_PROPERTY(AudioSource source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(std::optional<AppAlert> alert READ alert WRITE setAlert NOTIFY alertChanged)
    Q_PROPERTY(bool showDiagnostics READ showDiagnostics WRITE setShowDiagnostics NOTIFY showDiagnosticsChanged)
    Q_PROPERTY(bool overlayVisible READ overlayVisible WRITE setOverlayVisible NOTIFY overlayVisibleChanged)
    Q_PROPERTY(float levelDB READ levelDB NOTIFY levelDBChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(std::optional<QString> silentHint READ silentHint NOTIFY silentHintChanged)
    Q_PROPERTY(std::optional<double> lastTranslateLatency READ lastTranslateLatency NOTIFY lastTranslateLatencyChanged)
    Q_PROPERTY(bool recognitionActive READ recognitionActive NOTIFY recognitionActiveChanged)
    Q_PROPERTY(
        std::optional<double> modelDownloadProgress READ modelDownloadProgress NOTIFY modelDownloadProgressChanged)
    Q_PROPERTY(std::optional<TranslationConfiguration> translationConfig READ translationConfig NOTIFY
                   translationConfigChanged)
    Q_PROPERTY(bool standby READ standby NOTIFY standbyChanged)

public:
    using OpenRequest = SessionOpenRequest;
    // Takes one captured buffer on whatever thread delivers it; returns at once.
    using ChannelHandler = std::function<void(const PcmBuffer &)>;

    // The global hot key: L with Command and Option (Super+Alt+L here).
    static constexpr int kHotKeyCode = 37;
    static constexpr int kHotKeyModifiers = 2304;
    // About twelve of the 85 ms buffers capture used to deliver.
    static constexpr double preRollSeconds = 1.0;
    static constexpr double standbyAfter = 4.0;
    static constexpr double minStandbyDwell = 4.0;

    explicit SessionController(SessionServices services, QObject *parent = nullptr);
    ~SessionController() override;

    // The process-wide objects.
    TranscriptStore *store() const { return m_store.get(); }
    LiveTranslator *translator() const { return m_translator.get(); }
    HistoryStore *history() const { return m_history.get(); }
    Glossary *glossary() const { return m_glossary.get(); }
    VocabStore *vocab() const { return m_vocab.get(); }
    PermissionAccess *permissions() const { return m_permissions.get(); }
    OverlayWindowController *overlay() const { return m_overlay.get(); }
    bool hasHotKey() const { return m_hotKey != nullptr; }

    // Published state.
    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool value);
    bool showGlossary() const { return m_showGlossary; }
    void setShowGlossary(bool value);
    bool showHelp() const { return m_showHelp; }
    void setShowHelp(bool value);
    bool showPrivacy() const { return m_showPrivacy; }
    void setShowPrivacy(bool value);
    bool showVocab() const { return m_showVocab; }
    void setShowVocab(bool value);
    int reviewRequest() const { return m_reviewRequest; }
    void setReviewRequest(int value);
    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool value);
    int onboardingPage() const { return m_onboardingPage; }
    void setOnboardingPage(int value);
    OpenRequest openRequest() const { return m_openRequest; }
    void setOpenRequest(const OpenRequest &value);
    SessionState state() const { return m_state; }
    AudioSource source() const { return m_source; }
    // Ignored unless idle: a running conversation keeps the channels it started with.
    void setSource(AudioSource value);
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &value);
    std::optional<AppAlert> alert() const { return m_alert; }
    // A problem replaces the banner; a notice it replaces comes back once it is gone.
    void setAlert(const std::optional<AppAlert> &value);
    // A notice of something that happened (files that could not be read, a recovery): shown when
    // the banner is free, otherwise after what holds it, never lost to another notice or alert.
    // `told` runs once the notice has been shown and closed.
    void tell(const AppAlert &notice, std::function<void()> told = {});
    // Whether the data folder itself could be locked at launch, not only its path on this
    // computer: where it could not (some network file systems), the user is told once.
    void noteDataFolderLock(bool locked);
    bool showDiagnostics() const { return m_showDiagnostics; }
    void setShowDiagnostics(bool value);
    bool overlayVisible() const { return m_overlayVisible; }
    // Every assignment shows or hides the strip, also one that keeps the value.
    void setOverlayVisible(bool value);
    float levelDB() const { return m_levelDB; }
    double elapsed() const { return m_elapsed; }
    std::optional<QString> silentHint() const { return m_silentHint; }
    std::optional<double> lastTranslateLatency() const { return m_lastTranslateLatency; }
    bool recognitionActive() const { return m_recognitionActive; }
    std::optional<double> modelDownloadProgress() const { return m_modelDownloadProgress; }
    std::optional<TranslationConfiguration> translationConfig() const { return m_translationConfig; }
    bool standby() const { return m_standby; }

    // Conversation control.
    void apply(ScenePreset preset);
    void startTapped();
    void stopTapped();
    QCoro::Task<> start();
    void pause();
    void resume();
    QCoro::Task<> stop();
    // The hot key's action.
    void hotKeyPressed();

    // Set by automation: build the handlers but open no capture and ask no permission.
    bool captureDisabled() const { return m_captureDisabled; }
    void setCaptureDisabled(bool value) { m_captureDisabled = value; }
    // The per-channel handlers of the running conversation (also fed by automation).
    ChannelHandler channelHandler(AudioChannel channel) const { return m_channelHandlers.value(channel); }
    bool hasTranscriber(AudioChannel channel) const { return m_transcribers.count(channel) > 0; }
    bool hasRecorder() const { return m_audioRecorder != nullptr; }
    bool hasTicker() const { return m_ticker != nullptr; }
    bool hasMicrophoneCapture() const { return m_mic != nullptr; }
    bool hasSystemCapture() const { return m_systemAudio != nullptr; }
    int channelHandlerCount() const { return m_channelHandlers.size(); }
    std::optional<QUuid> liveRecordID() const { return m_liveRecordID; }

    // Writes again whatever the stores could not save (conversations, vocabulary book, glossary);
    // true when everything is on disk. Called at every autosave and stop, and before quitting.
    bool retryUnsavedSaves();

    static QList<AudioChannel> channels(AudioSource source);

signals:
    void showHistoryChanged();
    void showGlossaryChanged();
    void showHelpChanged();
    void showPrivacyChanged();
    void showVocabChanged();
    void reviewRequestChanged();
    void showOnboardingChanged();
    void onboardingPageChanged();
    void openRequestChanged();
    void stateChanged();
    void sourceChanged();
    void statusMessageChanged();
    void alertChanged();
    void showDiagnosticsChanged();
    void overlayVisibleChanged();
    void levelDBChanged();
    void elapsedChanged();
    void silentHintChanged();
    void lastTranslateLatencyChanged();
    void recognitionActiveChanged();
    void modelDownloadProgressChanged();
    void translationConfigChanged();
    void standbyChanged();

private:
    struct Ticker {
        bool cancelled = false;
    };
    // The objects of one conversation that teardown takes over before it waits.

    double now() const;
    void setState(SessionState value);
    void setLevelDB(float value);
    void setElapsed(double value);
    void setSilentHint(const std::optional<QString> &value);
    void setLastTranslateLatency(const std::optional<double> &value);
    void setRecognitionActive(bool value);
    void setModelDownloadProgress(const std::optional<double> &value);
    void setTranslationConfig(const std::optional<TranslationConfiguration> &value);
    void setStandby(bool value);

    // Lifecycle.
    bool isCurrent(quint64 generation) const;
    QString sourceLocaleID() const;
    void applyTranslationConfig();
    void fail(const QString &message, std::optional<SettingsPane> settings);
    QCoro::Task<> failStart(quint64 generation, std::exception_ptr error, std::shared_ptr<SessionRecorder> recorder);
    QCoro::Task<> teardown(quint64 generation);
    QCoro::Task<bool> requestSpeechAuth();
    QCoro::Task<bool> requestMicAuth();
    void foldListenedTime();
    QString listeningStatus() const;
    void restartListeningClocks();
    // The recognisers of every channel, loading side by side while capture starts. Returns the
    // first failure; a start superseded meanwhile keeps nothing and ends with `current` false.
    struct ChannelsStart {
        bool current = true;
        std::exception_ptr error;
    };
    QCoro::Task<ChannelsStart> startChannels(quint64 generation, std::shared_ptr<SessionRecorder> recorder);
    std::unique_ptr<ChannelTranscriber> makeChannelTranscriber(AudioChannel channel,
                                                               const std::shared_ptr<SessionRecorder> &recorder);
    void feedEarlyAudio();

    // Routing and standby.
    QCoro::Task<> startCapture(quint64 generation);
    // A capture of the channel, fed to its handler, that reports its interruption to this controller.
    std::unique_ptr<CaptureSource> makeCapture(AudioChannel channel, quint64 generation);
    ChannelHandler makeHandler(AudioChannel channel);
    QCoro::Task<> routeBuffer(float db, AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer);
    void enqueueBuffer(float db, AudioChannel channel, std::shared_ptr<const PcmBuffer> buffer);
    QCoro::Task<> drainRouteQueue();
    void feed(AudioChannel channel, const PcmBuffer &buffer);
    void publishLevel(float db);
    void updateNoiseFloor(float db, AudioChannel channel);
    bool shouldConsultVAD(float db, AudioChannel channel);
    void enterStandby();
    void exitStandby();
    void updateStandby();

    // Ticker.
    void startTicker();
    void cancelTicker();
    void tick();

    // Line and translation wiring, autosave and the after-session work.
    void wireTranscriber(ChannelTranscriber &transcriber, AudioChannel channel, bool markChannel);
    void wireTranslator();
    void handlePartial(AudioChannel channel, const QString &text);
    void handleFinal(AudioChannel channel, const QString &text, double start, double end, bool markChannel);
    void handleTranslation(const QUuid &id, const QString &chinese);
    void handleTranslatorError(const QString &message);
    void handleTranslatorStatus(const QString &status);
    // Lines saved without their translation get it written into the saved conversation later.
    void expectLateTranslations(const SessionRecord &record);
    // Lines saved without their translation (a quit, a crash, an engine that never answered) go to
    // the translator once the history is read, behind whatever a conversation says.
    void resumeSavedTranslations();
    void autosaveIfDue();
    void watchSaveFailures();
    // Tells the user of a data folder that takes no files, of history files that could not be
    // read, and of a conversation too long to be saved.
    void watchStorage();
    void reportSaveFailure(const QString &message);
    // The status after a save: `saved` once written, else `failed` until a retry writes
    // everything, which then puts `saved` in its place.
    void setSaveStatus(bool written, const QString &saved, const QString &failed);
    // The stop's word on a conversation of so many lines: in the history or not saved yet.
    void setLinesSavedStatus(bool written, qsizetype lines);
    // One round of the retries of what could not be written, and once that is on disk of the
    // audio not yet archived. True when nothing is left for a later round.
    bool attemptPendingSaves();
    std::optional<SessionRecord> archiveIfWorthKeeping(const QString &sourceLabel);
    void analyzeAfterSession(const SessionRecord &record, const RecordingFiles &audioFiles);
    void installAutomationHooks();
    QCoro::Task<> checkLanguagePackAtLaunch();

    SessionServices m_services;
    Clock &m_clock;

    // Fields in the order they are built.
    std::unique_ptr<TranscriptStore> m_store;
    std::unique_ptr<LiveTranslator> m_translator;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<Glossary> m_glossary;
    std::unique_ptr<VocabStore> m_vocab;
    bool m_showHistory = false;
    bool m_showGlossary = false;
    bool m_showHelp = false;
    bool m_showPrivacy = false;
    bool m_showVocab = false;
    int m_reviewRequest = 0;
    bool m_showOnboarding = false;
    int m_onboardingPage = 0;
    std::unique_ptr<PermissionAccess> m_permissions;
    OpenRequest m_openRequest;
    SessionState m_state = SessionState::idle;
    AudioSource m_source = AudioSource::both;
    QString m_statusMessage = QStringLiteral("准备就绪");
    // A status that says a save failed, and the one that replaces it once the retry saved.
    std::optional<std::pair<QString, QString>> m_statusOnceSaved;
    std::optional<AppAlert> m_alert;
    struct Notice {
        AppAlert alert;
        std::function<void()> told;
    };
    // The notice in the banner now, and those waiting for it, in order.
    std::optional<Notice> m_shownNotice;
    std::deque<Notice> m_notices;
    bool m_showDiagnostics = false;
    bool m_overlayVisible = false;
    std::unique_ptr<OverlayWindowController> m_overlay;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    float m_levelDB = -90.0f;
    double m_elapsed = 0.0;
    std::optional<QString> m_silentHint;
    std::optional<double> m_lastTranslateLatency;
    bool m_recognitionActive = false;
    std::optional<double> m_modelDownloadProgress;
    std::optional<TranslationConfiguration> m_translationConfig;
    std::map<AudioChannel, std::unique_ptr<ChannelTranscriber>> m_transcribers;
    std::shared_ptr<SessionRecorder> m_audioRecorder;
    std::unique_ptr<CaptureSource> m_mic;
    std::unique_ptr<CaptureSource> m_systemAudio;
    QMap<AudioChannel, ChannelHandler> m_channelHandlers;
    bool m_captureDisabled = false;
    std::optional<double> m_listeningSince;
    double m_accumulatedTime = 0.0;
    double m_lastLevelPublish = -std::numeric_limits<double>::infinity();
    double m_lastBufferDate = -std::numeric_limits<double>::infinity();
    QMap<QUuid, double> m_finalizeTimes;
    std::shared_ptr<Ticker> m_ticker;
    std::optional<QUuid> m_liveRecordID;
    double m_lastAutosave = -std::numeric_limits<double>::infinity();
    bool m_standby = false;
    QMap<AudioChannel, double> m_lastVoiceAt;
    std::unique_ptr<VoiceGate> m_vad;
    QMap<AudioChannel, std::deque<std::shared_ptr<const PcmBuffer>>> m_preRoll;
    // Heard while the conversation is still preparing.
    EarlyAudio m_earlyAudio;
    // Buffers waiting for the one before them to finish routing (which may wait for the gate).
    struct QueuedBuffer {
        float db;
        AudioChannel channel;
        std::shared_ptr<const PcmBuffer> buffer;
    };
    std::deque<QueuedBuffer> m_routeQueue;
    // Buffers handed to the channel handlers and not yet routed (posted or queued); any thread.
    std::shared_ptr<std::atomic<int>> m_buffersInFlight = std::make_shared<std::atomic<int>>(0);
    bool m_routing = false;
    bool m_routeOverflowTold = false;
    // The gate missed its time and has not answered yet; shared with the abandoned question.
    std::shared_ptr<bool> m_gateOverdue = std::make_shared<bool>(false);
    int m_vadVoicedRun = 0;
    bool m_wakeRequestedByVAD = false;
    std::optional<double> m_standbySince;
    QMap<AudioChannel, float> m_noiseFloor;
    QMap<AudioChannel, double> m_lastVADAt;
    QMap<AudioChannel, GateWindow> m_gateWindows;

    // The sound server going away while listening: the lost channel's capture is dropped, the
    // lines stay, and a new capture takes its place once the server answers again.
public:
    static constexpr double reconnectFirstDelay = 0.5;
    static constexpr double reconnectMaxDelay = 8.0;
    // The alert shown while a channel waits for the sound server.
    static const QString soundServiceLostMessage;
    // The alert of a start without a sound server.
    static const QString noSoundServerMessage;

private:
    // Asked when a start fails: a sound server that no longer answers is the reason, whatever
    // else failed. Reports it and answers true.
    QCoro::Task<bool> soundServerLostDuringStart(quint64 generation);
    bool conversationRunning(quint64 generation) const;
    void captureInterrupted(AudioChannel channel, quint64 generation, const QString &reason);
    void captureRestored(AudioChannel channel, std::unique_ptr<CaptureSource> capture);
    // The losses reported while the conversation prepared, handled now that it listens.
    void takeUpLossesOfTheStart(quint64 generation);
    static QCoro::Task<> runReconnection(QPointer<SessionController> self, Clock *clock, AudioChannel channel,
                                         quint64 generation, std::unique_ptr<CaptureSource> lost);
    QSet<AudioChannel> m_lostChannels;
    StartLosses m_lostWhileStarting;

    // Each start takes a new generation; late steps of an older one touch nothing of a newer one.
    quint64 m_generation = 0;
    // The generation whose start may still go on; a stop takes the permission away.
    quint64 m_activeStart = 0;
    // A stop is running: a second one would save the conversation twice.
    bool m_stopping = false;
    // Starts still running, superseded ones included: automation waits for them to end.
    int m_startsInFlight = 0;

    // Automation over the session bus.
public:
    // The prefix of the observed names, fixed at first use: "vornalis.dev." in a development
    // build, "vornalis." when "automationEnabled" is set, otherwise nothing (automation off).
    static std::optional<QString> automationPrefix(const QString &bundleIdentifier, bool automationEnabled);
    static std::optional<QString> automationPrefix(const Settings &settings);

private:
    using AutomationHandler = std::function<void(const DistributedNotification &)>;
    // Commands with a guard of their own (start, stop, open, review) bound their floods
    // themselves; the others run at every request, their lines held back within a flood.
    enum class FloodGuard { shared, own };
    void onAutomation(const QString &baseName, AutomationHandler handler, FloodGuard guard = FloodGuard::shared);
    // Counts a request of `command`; true while the command floods (the first such request logs
    // the line for the burst).
    bool automationFlooding(const QString &command);
    // A line of the request that runs now; held back when its command floods.
    void automationLog(const QString &message) const { logUnlessQuiet(m_automationQuiet, message); }
    // A line of a request that was heard `quiet`, logged later.
    static void logUnlessQuiet(bool quiet, const QString &message);
    bool m_automationQuiet = false;
    std::map<QString, AutomationRate> m_commandRates;
    std::map<QString, AutomationBurst> m_commandBursts;
    void automationStart(const DistributedNotification &notification);
    void automationVadCheck(const DistributedNotification &notification);
    void automationFeed(const DistributedNotification &notification);
    void automationOpen(const QString &tab);
    // Serves the request now or, when one was served less than the pace's interval ago, then;
    // requests that come meanwhile are served with it.
    void servePaced(AutomationPace SessionController::*pace, const std::function<void(SessionController &)> &serve);
    // The tab of the open request still to be served.
    std::optional<QString> m_openWaiting;
    // The shortest time between two conversations opened, or two reviews asked for, on request.
    static constexpr double kOpenInterval = 0.25;
    AutomationPace m_openPace{kOpenInterval};
    AutomationPace m_reviewPace{kOpenInterval};
    static void automationSnapshot(QPointer<SessionController> self, const DistributedNotification &notification);
    void feedFile(const QString &path, AudioChannel channel, bool realtime);
    void playFeed(std::shared_ptr<AudioFileReader> reader, const QString &name, AudioChannel channel, bool realtime);
    // The conversation's feeds end with it: their buffers never reach the next one.
    void endFeeds();
    // A start or stop still running: automation drops further starts and stops meanwhile.
    bool lifecycleBusy() const { return m_startsInFlight > 0 || m_stopping; }
    // Counts a start or stop; true within a flood of them (more than kLifecyclePerSecond within a
    // second), where no conversation starts after the first: a flood costs one conversation, not
    // one per lull in it. A lone repeated request is no flood.
    bool lifecycleFlooded();
    void dropLifecycleRequest();
    static constexpr std::size_t kLifecyclePerSecond = 10;
    AutomationRate m_lifecycleRate{kLifecyclePerSecond};
    AutomationBurst m_lifecycleBurst{QStringLiteral("自动化: 开始/结束仍在进行，忽略这次及随后的 start/stop 请求")};
    AutomationSlot m_vadCheckSlot{QStringLiteral("vadcheck")};
    // The files playing into the channels; stopped and waited for when the controller ends.
    FileFeeder m_feeder;
    // Per channel: files playing (until their end is handled here) and dropped requests.
    std::map<AudioChannel, int> m_feedsPlaying;
    std::map<AudioChannel, AutomationBurst> m_feedBursts;
    // Counts the ends of conversations: a feed of an ended one touches nothing of the next.
    quint64 m_feedConversation = 0;

    // ---- Line wiring, language pack, diagnostics report and the after-session analysis ----
public:
    static constexpr int draftMinimumCharacters = 8;
    static constexpr double draftInterval = 1.2;
    static constexpr double languagePackRecheckDelay = 6.0;
    static constexpr double languagePackWatchInterval = 4.0;
    static constexpr double autosaveInterval = 20.0;

    // The translation pair of the recognition language: its language code ("en" when it has none)
    // to "zh-Hans", read from the settings at each call.
    struct LanguagePair {
        QString source;
        QString target;
    };
    LanguagePair languagePair() const;
    // Starts watching for the translation engine to become ready, unless a watch runs.
    void watchLanguagePack();
    bool watchingLanguagePack() const { return m_packWatcher; }

    // The plain-text report of the diagnostics panel and the feedback mail.
    QString diagnosticsReport() const;
    QString engineBadge() const;
    // Asks where to save the report and writes it there; returns at once.
    void exportDiagnostics();
    // The views' save panel; without one, nothing is exported.
    void setSaveDialogFactory(std::function<std::unique_ptr<SaveDialog>()> factory);
    // Where exported files are shown; the real desktop unless set.
    void setDesktopLinks(DesktopLinks *links) { m_desktopLinks = links; }

    // The heavy work of the after-session analysis. Each runs off the main thread; the defaults
    // are the process-wide reconciler and diariser, the audio archive and the raw-file reader.
    struct AnalysisEngines {
        std::function<QFuture<std::optional<QString>>(const QString &pcm, const QUuid &recordID, AudioChannel channel)>
            archive;
        std::function<QFuture<std::optional<std::vector<float>>>(const QString &pcm)> loadSamples;
        std::function<QFuture<LanguageReconciler::Reconciled>(QList<Segment> segments, std::vector<float> samples,
                                                              AudioChannel channel, bool singleChannel, QString locale)>
            reconcile;
        std::function<QFuture<QList<SpeakerDiarizer::SpeakerSpan>>(std::vector<float> samples)> diarize;
        // The lines of a recording whose conversation never reached the history, read from its file
        // piece by piece; may fail, and fails soon once `stop` is requested.
        std::function<QFuture<QList<Segment>>(QString pcm, QString locale, std::stop_token stop)> transcribe;
    };
    static AnalysisEngines defaultAnalysisEngines();
    void setAnalysisEngines(AnalysisEngines engines) { m_analysis = std::move(engines); }

    // Quitting: a running or coming after-session analysis archives the audio and skips the rest.
    void prepareToQuit();
    bool analysisRunning() const { return m_analysesRunning > 0; }

signals:
    // The after-session analysis of this conversation is over and its raw recordings are gone.
    void afterSessionAnalysisFinished(const QUuid &recordID);
    // The raw recordings found at launch are archived, removed or left for a later launch.
    void rawRecordingsRecovered();

private:
    void maybeTranslateDraft(const QString &text, AudioChannel channel);
    static QCoro::Task<> runLanguagePackWatch(QPointer<SessionController> self, Clock *clock);
    // Archives every channel of `files`, side by side; answers the archive's name of each channel
    // that was archived.
    static QCoro::Task<QMap<AudioChannel, QString>> archiveChannels(AnalysisEngines engines, QUuid id,
                                                                    RecordingFiles files);
    static QCoro::Task<> runAfterSessionAnalysis(QPointer<SessionController> self, SessionRecord record,
                                                 RecordingFiles audioFiles, bool keep, QString locale,
                                                 AnalysisEngines engines,
                                                 std::function<void(const RecordingFiles &)> cleanup);
    QString listenedTimeText() const;
    void recoverRawRecordingsAtLaunch();
    // Raw recordings too large to be the recorder's own: logged, and told once.
    void tellOversizedRecordings(const QStringList &paths);
    // Archives what `found` holds for conversations in the history and removes what is done;
    // answers the raw recordings that must stay for another try.
    static QCoro::Task<QMap<QUuid, RecordingFiles>>
    runRawRecovery(QPointer<SessionController> self, QMap<QUuid, RecordingFiles> found, AnalysisEngines engines);
    // As runRawRecovery; a round that fails logs `failureLog` with the reason and answers nothing.
    static QCoro::Task<std::optional<QMap<QUuid, RecordingFiles>>>
    runGuardedRawRecovery(QPointer<SessionController> self, QMap<QUuid, RecordingFiles> found, AnalysisEngines engines,
                          QString failureLog);
    // Raw recordings that must stay wait for the archive retry.
    void keepForRetry(const QMap<QUuid, RecordingFiles> &kept);
    // The files of `recordings` that are on disk.
    static QMap<QUuid, RecordingFiles> stillOnDisk(const QMap<QUuid, RecordingFiles> &recordings);
    // Removes a finished conversation's raw recordings that are no longer needed; the others wait
    // in `m_keptRecordings` for the next stop, the quit or the next launch.
    void releaseRawRecordings(const SessionRecord &record, const RecordingFiles &audioFiles, bool keep,
                              const std::function<void(const RecordingFiles &)> &cleanup);
    void retryKeptRecordings();
    // A conversation is deleted: its raw recordings go with it, and a running one is not saved again.
    void conversationRemoved(const QUuid &id);
    bool liveRecordDeleted() const { return m_liveRecordID && m_deletedLiveRecord == m_liveRecordID; }
    // Raw recordings whose conversation never reached the history become a conversation again;
    // answers whether it is listed now (else its recordings stay on disk for the next launch).
    // Throws what a failed transcription threw; the recordings stay then too.
    static QCoro::Task<bool> recoverConversation(QPointer<SessionController> self, QUuid id, RecordingFiles files,
                                                 AnalysisEngines engines);
    // Recordings in which nothing was heard: archived without a conversation, and told once.
    static QCoro::Task<> keepUnheardRecording(QPointer<SessionController> self, QUuid id, RecordingFiles files,
                                              AnalysisEngines engines, QDateTime ended);

    QMap<QUuid, AudioChannel> m_draftMeta;
    QMap<AudioChannel, QUuid> m_draftPending;
    QMap<AudioChannel, double> m_lastDraftAt;
    bool m_packWatcher = false;
    std::function<std::unique_ptr<SaveDialog>()> m_saveDialogFactory;
    DesktopLinks *m_desktopLinks = nullptr;
    AnalysisEngines m_analysis = defaultAnalysisEngines();
    int m_analysesRunning = 0;
    bool m_quitting = false;
    // Requested by the quit: long work off the main thread gives up.
    std::stop_source m_quitStop;
    std::unique_ptr<LateTranslations> m_lateTranslations;
    // Conversations the user was told are too long to be saved.
    QSet<QUuid> m_toldTooLarge;
    // Raw recordings whose archive or record could not be written yet, by conversation.
    QMap<QUuid, RecordingFiles> m_keptRecordings;
    std::unique_ptr<SaveRetry> m_saveRetry;
    // Archives are retried less and less often: one that fails for a reason other than space
    // would otherwise encode the whole recording again every half minute.
    std::unique_ptr<SaveRetry> m_archiveRetry;
    static constexpr double archiveRetryMaxDelay = 600.0;
    // The running conversation the user deleted: it stays deleted.
    std::optional<QUuid> m_deletedLiveRecord;
    // ---- end of the line wiring block ----
};

Q_DECLARE_METATYPE(std::optional<TranslationConfiguration>)
