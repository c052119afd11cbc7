#include "App/PermissionCenter.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/RealClock.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/PermissionProbe.h"
#include "Platform/Desktop/SettingsPane.h"
#include "Platform/Speech/SpeechEngine.h"
#include "Platform/Speech/SpeechError.h"
#include "Platform/Speech/SpeechLocale.h"
#include "Platform/Speech/SpeechTranscriber.h"
#include "Platform/Translation/LanguageAvailability.h"
#include "Platform/Translation/TranslationEngines.h"
#include "Platform/Translation/TranslationLanguage.h"
#include "Speech/SpeechAssets.h"

#include <QCoroFuture>

namespace {

// Without a sound server no microphone can be used, and nothing this application could ask makes
// one appear: that reads as refused, so the onboarding points to the sound settings. A server
// without an input source may still get one (a headset plugged in), so that is not decided yet.
PermissionCenter::Status microphoneStatus(const PulseServerInfo &server)
{
    if (!server.ok())
        return PermissionCenter::Status::denied;
    return server.hasInputSource() ? PermissionCenter::Status::granted : PermissionCenter::Status::notDetermined;
}

// The check only answers yes or no, so the computer's audio is never read as refused.
PermissionCenter::Status screenStatus(const PulseServerInfo &server)
{
    return server.hasOutputMonitor() ? PermissionCenter::Status::granted : PermissionCenter::Status::notDetermined;
}

void logDownloadFailure(const QString &reason)
{
    DiagnosticsLog::shared().log(QStringLiteral("❌ 引导页下载识别模型失败: ") + reason);
}

} // namespace

PermissionCenter::PermissionCenter(QObject *parent) : PermissionCenter(Services{}, parent)
{
}

PermissionCenter::PermissionCenter(Services services, QObject *parent)
    : QObject(parent)
    , m_probe(services.probe ? services.probe : &PermissionProbe::system())
    , m_speechEngine(services.speechEngine ? services.speechEngine : &SpeechEngine::shared())
    , m_translationEngine(services.translationEngine ? std::move(services.translationEngine)
                                                     : &TranslationEngines::active)
    , m_clock(services.clock ? services.clock : &RealClock::shared())
    , m_desktop(services.desktop ? services.desktop : &DesktopLinks::system())
{
}

QCoro::Task<> PermissionCenter::refresh(QString locale)
{
    QPointer<PermissionCenter> self(this);
    // 1.
    setChecking(true);

    // 2.-4. One question to the sound server answers the microphone and the computer's audio.
    QCoro::Task<PulseServerInfo> query = m_probe->soundServer();
    const PulseServerInfo server = co_await query;
    if (!self)
        co_return;
    readMicrophone(server);
    setSpeech(Status::granted);
    setScreen(screenStatus(server));

    // 5. Compared by BCP 47 identifier, so "en_US" finds "en-US".
    const QString wanted = SpeechLocale::bcp47(locale);
    bool installed = false;
    m_installedSpeechLocales = m_speechEngine->installedLocales();
    for (const QString &candidate : std::as_const(m_installedSpeechLocales))
        installed = installed || SpeechLocale::bcp47(candidate) == wanted;
    setSpeechModelInstalled(installed);

    // 6. The engine's own readiness for English → Simplified Chinese, the pair the onboarding
    // names and the only one an engine here translates: a recognition language without a model
    // is the model's trouble, and reinstalling the dictionary would not mend it.
    LanguageAvailability availability(m_translationEngine());
    QCoro::Task<LanguageAvailability::Status> status = availability.status(
        QString::fromLatin1(TranslationLanguage::english), QString::fromLatin1(TranslationLanguage::simplifiedChinese));
    const LanguageAvailability::Status pack = co_await status;
    if (!self)
        co_return;
    setTranslationPackInstalled(pack == LanguageAvailability::Status::installed);

    // 7.
    setChecking(false);
}

QCoro::Task<> PermissionCenter::requestMicrophone()
{
    QPointer<PermissionCenter> self(this);
    // 1. Nothing to ask on Linux. 2. Read it again: an input may have been plugged in meanwhile.
    QCoro::Task<PulseServerInfo> query = m_probe->soundServer();
    const PulseServerInfo server = co_await query;
    if (self)
        self->readMicrophone(server);
}

QCoro::Task<> PermissionCenter::requestSpeech()
{
    // Recognition runs on this computer and asks nobody: the answer is always yes.
    setSpeech(Status::granted);
    co_return;
}

void PermissionCenter::requestScreen()
{
    // The sound server is asked on a worker thread, so even the first answer arrives in the task.
    watchScreen();
}

QCoro::Task<> PermissionCenter::watchScreen()
{
    QPointer<PermissionCenter> self(this);
    PermissionProbe *probe = m_probe;
    Clock *clock = m_clock;
    ++m_screenWatches;
    // Counted until the watch ends, whichever way it does.
    struct Ended {
        QPointer<PermissionCenter> centre;
        ~Ended()
        {
            if (centre)
                --centre->m_screenWatches;
        }
    } ended{self};

    // 1. The request: the computer's audio can be recorded once the default output has a monitor.
    QCoro::Task<PulseServerInfo> request = probe->soundServer();
    const PulseServerInfo answer = co_await request;
    if (!self)
        co_return;
    if (!answer.hasOutputMonitor())
        openSettings(SettingsPane::computerAudio);

    // 2. The watch. A centre that is gone ends it: nothing would show its answer.
    for (int attempt = 0; attempt < kScreenWatchAttempts; ++attempt) {
        QCoro::Task<> wait = clock->sleep(kScreenWatchInterval);
        co_await wait;
        if (!self)
            co_return;
        QCoro::Task<PulseServerInfo> check = probe->soundServer();
        const PulseServerInfo server = co_await check;
        if (!self)
            co_return;
        if (server.hasOutputMonitor()) {
            setScreen(Status::granted);
            co_return;
        }
    }
}

QCoro::Task<> PermissionCenter::downloadSpeechModel(QString locale)
{
    QPointer<PermissionCenter> self(this);
    SpeechEngine &engine = *m_speechEngine;

    // 1. The module only names the asset.
    const SpeechTranscriber module(SpeechLocale::bcp47(locale), SpeechTranscriber::Preset::progressiveTranscription);

    // 2.
    SpeechAssets::reserve(module.locale(), {}, engine);

    // 3. No request means the model is already here. A locale whose model cannot be had (every
    // Chinese one with this engine) is not installed, although no request could be made.
    std::shared_ptr<SpeechInstallationRequest> request;
    try {
        request = engine.assetInstallationRequest(module.locale());
    } catch (const SpeechError &error) {
        logDownloadFailure(error.message());
        if (error.kind() == SpeechError::Kind::modelUnavailable)
            setSpeechModelInstalled(false);
        co_return;
    }
    if (!request) {
        setSpeechModelInstalled(true);
        co_return;
    }

    // 4.
    setModelProgress(0.0);

    // 5.
    auto progressCancelled = std::make_shared<bool>(false);
    followProgress(self, request, progressCancelled, m_clock);

    // 6.
    QFuture<QString> download = request->downloadAndInstall();
    const QString failure = co_await download;
    *progressCancelled = true;
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // 7.
        setSpeechModelInstalled(true);
        setModelProgress(std::nullopt);
    } else {
        // 8.
        logDownloadFailure(failure);
        setModelProgress(std::nullopt);
    }
}

QCoro::Task<> PermissionCenter::followProgress(QPointer<PermissionCenter> centre,
                                               std::shared_ptr<SpeechInstallationRequest> request,
                                               std::shared_ptr<bool> cancelled, Clock *clock)
{
    if (*cancelled)
        co_return;
    while (true) {
        if (centre)
            centre->setModelProgress(request->fractionCompleted());
        QCoro::Task<> wait = clock->sleep(kProgressInterval);
        co_await wait;
        if (request->isFinished() || *cancelled)
            co_return;
    }
}

void PermissionCenter::openSettings(SettingsPane pane)
{
    if (m_desktop->openSystemSettings(pane))
        return;
    DiagnosticsLog::shared().log(QStringLiteral("⚠️ 没有找到系统的声音设置，未能打开: ") + settingsPaneName(pane));
    emit settingsMissing(pane);
}

void PermissionCenter::readMicrophone(const PulseServerInfo &server)
{
    m_lastSoundServer = server;
    setMicrophone(microphoneStatus(server));
}

void PermissionCenter::setMicrophone(Status status)
{
    m_microphone = status;
    emit microphoneChanged();
    emit coreReadyChanged();
}

void PermissionCenter::setSpeech(Status status)
{
    m_speech = status;
    emit speechChanged();
    emit coreReadyChanged();
}

void PermissionCenter::setScreen(Status status)
{
    m_screen = status;
    emit screenChanged();
}

void PermissionCenter::setSpeechModelInstalled(std::optional<bool> installed)
{
    m_speechModelInstalled = installed;
    emit speechModelInstalledChanged();
}

void PermissionCenter::setTranslationPackInstalled(std::optional<bool> installed)
{
    m_translationPackInstalled = installed;
    emit translationPackInstalledChanged();
}

void PermissionCenter::setChecking(bool checking)
{
    m_checking = checking;
    emit checkingChanged();
}

void PermissionCenter::setModelProgress(std::optional<double> progress)
{
    m_modelProgress = progress;
    emit modelProgressChanged();
}
